// Every driver call of a route made to fail once, in turn: the calls come from the command log
// of a clean walk of the route, so none can be missed, the irreversible ones and those after
// them included. Each failure ends with the driver's message, the link closed and nothing lost,
// and the route goes on to its end once the user repeats the step.
#include "RouteHarness.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSet>

namespace {
constexpr int FaultCode = 200;
const QString FaultText = QStringLiteral("Тестовый сбой");
const QString FaultMessage = QString::number(FaultCode) + QStringLiteral(", ") + FaultText;

// A failure the page shows on itself, not in an error box: the label and a text it holds then.
struct TOnPage
{
    QString Method;
    const char *Label;
    QString Text;
};

// One user step of a route: what the user fills in, the action that goes on, the page after it.
struct TStep
{
    const char *Name;
    std::function<void(TRouteTest &)> Fill;
    std::function<void(TRouteTest &)> Press;
    QString After;
    QList<TOnPage> OnPage = {};
    // Calls whose failure the step passes over on purpose (a line that fails to print, a
    // preset the register may refuse): the step goes on as in a clean walk.
    QStringList MayPass = {};
    // The step's calls run on worker threads (the device search): they interleave, so each
    // call is made to fail at its first place only, and a failure only fails an attempt.
    bool Background = false;
    // How the user repeats the step when it went on to its page but did not finish; by default
    // "Повторить" where the page offers it, else back and the step once more.
    std::function<void(TRouteTest &)> RetryShown = nullptr;
    // What must hold after the step, in the clean walk and after every fault: nothing lost.
    std::function<void(TRouteTest &)> Check = nullptr;
};

QString FaultName(const TVirtualFault &AFault)
{
    return AFault.Method
           + QStringLiteral(" T=%1 F=%2 P=%3 R=%4 #%5")
                 .arg(AFault.Table)
                 .arg(AFault.Field)
                 .arg(AFault.Param)
                 .arg(AFault.RegisterId)
                 .arg(AFault.Skip);
}

// Calls whose result is not checked anywhere: closing the link and the paper cut.
bool Exempt(const QString &AMethod)
{
    return AMethod == QLatin1String("Disconnect") || AMethod == QLatin1String("CutCheck");
}

// The faults of one step, one for each call its clean walk logged: the n-th matching call of
// the step fails, so that a call made before and after the irreversible one fails at both.
QList<TVirtualFault> StepFaults(const TStep &AStep, const QList<TVirtualLogEntry> &AEntries)
{
    QList<TVirtualFault> Faults;
    QStringList Seen;
    QList<TVirtualFault> Earlier;
    for (const TVirtualLogEntry &Entry : AEntries) {
        if (Exempt(Entry.Method))
            continue;
        TVirtualFault Fault = FaultAt(Entry, FaultCode, FaultText);
        if (!AStep.Background) {
            // Matching calls before this one in the step pass first.
            for (const TVirtualFault &Before : std::as_const(Earlier))
                if (Before.Method == Fault.Method && Before.Table == Fault.Table && Before.Field == Fault.Field
                    && Before.Param == Fault.Param && Before.RegisterId == Fault.RegisterId)
                    ++Fault.Skip;
            Earlier.append(FaultAt(Entry, FaultCode, FaultText));
        }
        if (Seen.contains(FaultName(Fault)))
            continue;
        Seen.append(FaultName(Fault));
        Faults.append(Fault);
    }
    return Faults;
}
} // namespace

class TFaultRoutes : public TRouteTest
{
protected:
    void TestEveryCall(const QList<TStep> &ASteps, const std::function<void()> &APrepare)
    {
        // A clean walk tells which calls each step makes.
        QList<QList<TVirtualFault>> Faults;
        QStringList Methods;
        Restart(APrepare);
        for (const TStep &Step : ASteps) {
            Step.Fill(*this);
            const int Before = int(VirtualBench().LogEntries().size());
            Step.Press(*this);
            ASSERT_EQ(Shown(), Step.After) << Step.Name << ": " << TakeErrors().join(u'|').toStdString();
            ASSERT_TRUE(TakeErrors().isEmpty()) << Step.Name;
            if (Step.Check) {
                SCOPED_TRACE(std::string("clean walk, ") + Step.Name);
                Step.Check(*this);
            }
            const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries().mid(Before);
            for (const TVirtualLogEntry &Entry : Entries)
                if (!Methods.contains(Entry.Method))
                    Methods.append(Entry.Method);
            Faults.append(StepFaults(Step, Entries));
        }
        CalledMethods += Methods;

        int Checked = 0;
        for (int I = 0; I < ASteps.size(); ++I) {
            const TStep &Step = ASteps[I];
            for (const TVirtualFault &Fault : std::as_const(Faults[I])) {
                SCOPED_TRACE(std::string(Step.Name) + ": " + FaultName(Fault).toStdString());
                Restart(APrepare);
                for (int J = 0; J < I; ++J)
                    Do(ASteps[J]);
                const QString Page = Shown();
                Step.Fill(*this);
                TakeErrors();
                const qsizetype LogBefore = VirtualBench().LogEntries().size();
                VirtualBench().InjectFault(Fault);
                Step.Press(*this);
                VirtualBench().ClearFaults();
                const QList<TVirtualLogEntry> Made = VirtualBench().LogEntries().mid(LogBefore);
                ASSERT_TRUE(std::any_of(Made.begin(), Made.end(), [](const TVirtualLogEntry &E) {
                    return E.Result == FaultCode;
                })) << "the call was not made again";
                FailedMethods.insert(Fault.Method);

                // The driver's message, in an error box or on the page; or passed over on purpose.
                const QStringList Errors = TakeErrors();
                const auto OnPage = std::find_if(Step.OnPage.begin(), Step.OnPage.end(),
                                                 [&](const TOnPage &P) { return P.Method == Fault.Method; });
                bool Passed = false;
                if (!Errors.isEmpty()) {
                    ASSERT_EQ(Errors.size(), 1) << Errors.join(u'|').toStdString();
                    EXPECT_TRUE(Errors[0].contains(FaultMessage)) << Errors[0].toStdString();
                } else if (OnPage != Step.OnPage.end()) {
                    auto *Label = Control<QLabel>(OnPage->Label);
                    ASSERT_NE(Label, nullptr) << OnPage->Label;
                    EXPECT_TRUE(Label->text().contains(OnPage->Text)) << Label->text().toStdString();
                } else {
                    ASSERT_TRUE(Step.Background || Step.MayPass.contains(Fault.Method))
                        << "the failure was not reported";
                    Passed = true;
                }
                // The link is closed.
                ASSERT_FALSE(VirtualBench().LogEntries().isEmpty());
                EXPECT_EQ(VirtualBench().LogEntries().last().Method, "Disconnect");

                // The user repeats the step.
                auto *Retry = Control<QAbstractButton>("btnRetry");
                if (Passed && !Step.Background) {
                    ASSERT_EQ(Shown(), Step.After);
                } else if (Retry && Retry->isVisible()) {
                    // Done on the register, not all read back: "Повторить", never the step again.
                    ASSERT_EQ(Shown(), Step.After);
                    Click("btnRetry");
                } else if (Shown() == Page) {
                    // Refused: the same action again, with what the user entered still there.
                    Step.Press(*this);
                } else if (Step.RetryShown) {
                    ASSERT_EQ(Shown(), Step.After);
                    Step.RetryShown(*this);
                } else {
                    // The next page could not do its part: back, and the step once more.
                    ASSERT_EQ(Shown(), Step.After);
                    Click("btnPrev");
                    ASSERT_EQ(Shown(), Page);
                    TakeErrors();
                    Do(Step);
                }
                ASSERT_EQ(Shown(), Step.After) << TakeErrors().join(u'|').toStdString();
                EXPECT_TRUE(TakeErrors().isEmpty());
                if (Step.Check)
                    Step.Check(*this);

                // And the route goes on to its end.
                for (int J = I + 1; J < ASteps.size(); ++J) {
                    SCOPED_TRACE(std::string("then ") + ASteps[J].Name);
                    Do(ASteps[J]);
                    ASSERT_EQ(Shown(), ASteps[J].After) << TakeErrors().join(u'|').toStdString();
                    EXPECT_TRUE(TakeErrors().isEmpty());
                    if (ASteps[J].Check)
                        ASteps[J].Check(*this);
                }
                ++Checked;
            }
        }
        EXPECT_GT(Checked, 3);
    }

    void Restart(const std::function<void()> &APrepare)
    {
        TearDown();
        SetUp();
        if (APrepare)
            APrepare();
        VirtualBench().ClearLog();
    }
    void Do(const TStep &AStep)
    {
        AStep.Fill(*this);
        AStep.Press(*this);
    }

    // Every method the clean walks called, and those made to fail.
    QStringList CalledMethods;
    QSet<QString> FailedMethods;

    // Every call of the route failed, and among them the methods the list of routes gives it.
    void ExpectRouteFailures(const char *ARoute);

    void ExpectEveryMethodFailed()
    {
        for (const QString &Method : std::as_const(CalledMethods)) {
            if (!Exempt(Method)) {
                EXPECT_TRUE(FailedMethods.contains(Method)) << Method.toStdString() << " never failed";
            }
        }
    }
};

namespace {
void Nothing(TRouteTest &) {}
// Buttons are pressed with click(): what a press throws goes to the application's handler in
// the program, and here through the same error box.
std::function<void(TRouteTest &)> Press(const char *AButton)
{
    return [AButton](TRouteTest &T) {
        try {
            T.Control<QAbstractButton>(AButton)->click();
        } catch (const std::exception &E) {
            ShowException(E);
        }
    };
}
std::function<void(TRouteTest &)> Pick(const char *AList, int ARow)
{
    return [=](TRouteTest &T) { T.Control<QListWidget>(AList)->setCurrentRow(ARow); };
}
std::function<void(TRouteTest &)> Edits(std::initializer_list<std::pair<const char *, QString>> AValues)
{
    const QList<std::pair<const char *, QString>> Values(AValues);
    return [Values](TRouteTest &T) {
        for (const auto &[Name, Text] : Values)
            T.Control<QLineEdit>(Name)->setText(Text);
    };
}

// The search page: its search ends, with the register listed or not.
void WaitForSearch(TRouteTest &T)
{
    ASSERT_TRUE(WaitFor([&] { return T.Control<QAbstractButton>("btnStart")->isEnabled(); }, 20000));
}
bool RegisterListed(TRouteTest &T)
{
    return T.Control<QListWidget>("lvDevices")->count() > 0;
}

// The work-type page shows a storage it cannot read on itself.
const QList<TOnPage> StorageOnPage = {{"FNGetSerial", "lblFN", FaultMessage},
                                      {"FNGetStatus", "lblFN", FaultMessage},
                                      {"FNGetExpirationTime", "lblFN", FaultMessage}};

QList<TStep> ToWorkTypeOverTcp(int AItem, const char *AAfter = nullptr)
{
    return {
        {"connection page", Nothing, Press("btnNext"), "TfmSelectPortType"},
        {"port type", Pick("listBox", 1), Press("btnNext"), "TfmTCPParams"},
        {"TCP check",
         Edits({{"edtIP", "127.0.0.1"}, {"edtTCPPort", "7778"}}),
         Press("btnCheckConnection"),
         "TfmTCPParams",
         {{"GetECRStatus", "lblInfo", QStringLiteral("Нет связи с устройством")}}},
        // Coming back to the TCP page asks for the check again before "Далее >".
        {"to the work type", Press("btnCheckConnection"), Press("btnNext"), "TfmSelectWorkType", StorageOnPage},
        {"work type", Pick("listBox", AItem), Press("btnNext"),
         AAfter       ? AAfter
         : AItem == 0 ? "TfmEnterSerial"
         : AItem == 3 ? "TfmCheckStatusBeforeCloseFN"
                      : "TfmSelectClientType"},
    };
}

QList<TStep> RegistrationData()
{
    return {
        {"client type", Pick("listBox", 0), Press("btnNext"), "TfmFFD"},
        {"ФФД", Nothing, Press("btnNext"), "TfmOFDParams"},
        {"ОФД settings",
         Edits({{"edtOFDServer", "ofd.example.ru"},
                {"edtOFDPort", "7777"},
                {"edtOFDName", "Оператор"},
                {"edtOFDUrl", "ofd.example.ru"},
                {"edtINNOFD", "7704211201"},
                {"edtTaxOfficeURL", "www.nalog.gov.ru"}}),
         Press("btnNext"), "TfmUserParams"},
        {"place of installation",
         Edits({{"edtUser", "ООО Ромашка"},
                {"edtOperator", "Иванов"},
                {"edtAddress", "Москва"},
                {"edtPaymentPlace", "Зал"},
                {"edtSenderEmail", "a@example.ru"}}),
         Press("btnNext"), "TfmINN"},
        // In a re-registration the next page presets from the last fiscalization and passes a
        // refusal over.
        {"ИНН",
         Edits({{"edtINN", "7707083893"}, {"edtRNM", TcpRegisterRNM()}}),
         Press("btnNext"),
         "TfmWorkMode",
         {},
         {"FNGetFiscalizationResult"}},
        // The confirmation page shows a register clock it cannot read on itself.
        {"tax systems",
         [](TRouteTest &T) { T.Control<QCheckBox>("chkTax1")->setChecked(true); },
         Press("btnNext"),
         "TfmFiscalizationBefore",
         {{"ReadDateTime", "lblClock", FaultMessage}}},
        // The registration and the reads after it: the report shown is the register's document.
        {"registration",
         Nothing,
         Press("btnNext"),
         "TfmFiscalizationInfo",
         {},
         {},
         false,
         nullptr,
         [](TRouteTest &T) {
             EXPECT_TRUE(T.Enabled("btnPrintReceipt"));
             const QString Sign = VirtualBench().FiscalStorage(TcpRegister).Documents.last().FiscalSign;
             EXPECT_EQ(Controller().RegParams.FiscalSign, Sign);
             EXPECT_TRUE(T.MemoLines().join(u'\n').contains(Sign));
         }},
        // A line that fails to print does not stop the others.
        {"print", Nothing, Press("btnPrintReceipt"), "TfmFiscalizationInfo", {}, {"PrintString", "WaitForPrinting"}},
    };
}
} // namespace

TEST_F(TFaultRoutes, FirstRegistrationOverTcp)
{
    QList<TStep> Steps = ToWorkTypeOverTcp(0);
    Steps.append({"serial number", Nothing, Press("btnNext"), "TfmSelectClientType"});
    Steps.append(RegistrationData());
    Steps.append({"to the link type", Nothing, Press("btnNext"), "TfmSelectNetType"});
    Steps.append({"link type", Pick("listBox", 0), Press("btnNext"), "TfmEthernetParams"});
    TestEveryCall(Steps, nullptr);
    ExpectEveryMethodFailed();
}

TEST_F(TFaultRoutes, ReregistrationOverTcp)
{
    QList<TStep> Steps = ToWorkTypeOverTcp(1);
    Steps.append(RegistrationData());
    TestEveryCall(Steps, [] { RegisterBefore(); });
    ExpectEveryMethodFailed();
}

// The device search runs on worker threads with their own driver objects: a failed call only
// fails that attempt, and "Повторить поиск" finds the register again.
TEST_F(TFaultRoutes, NewRegisterFoundByTheSearchOverCom)
{
    const QList<TStep> Steps = {
        {"connection page", Nothing, Press("btnNext"), "TfmSelectPortType"},
        {"port type and search",
         Pick("listBox", 0),
         [](TRouteTest &T) {
             if (T.Shown() == QLatin1String("TfmSelectPortType"))
                 Press("btnNext")(T);
             WaitForSearch(T);
         },
         "TfmSearchDevice",
         {},
         {},
         true,
         [](TRouteTest &T) {
             if (!RegisterListed(T)) {
                 T.Click("btnStart");
                 WaitForSearch(T);
             }
         },
         [](TRouteTest &T) { EXPECT_TRUE(RegisterListed(T)); }},
        // Back on the search page the search starts again: "Далее >" once it has found the register.
        {"to the work type",
         [](TRouteTest &T) { ASSERT_TRUE(WaitFor([&] { return T.Enabled("btnNext"); }, 20000)); },
         Press("btnNext"),
         "TfmSelectWorkType",
         StorageOnPage,
         {},
         false,
         nullptr,
         [](TRouteTest &) { EXPECT_EQ(Driver->ComNumber(), 3); }},
        {"work type", Pick("listBox", 0), Press("btnNext"), "TfmEnterSerial"},
        {"serial number",
         Edits({{"edtSerial", "0012345678"}}),
         Press("btnNext"),
         "TfmSelectClientType",
         {},
         {},
         false,
         nullptr,
         [](TRouteTest &) { EXPECT_EQ(VirtualBench().Register(QStringLiteral("kkt1")).Serial, "0012345678"); }},
    };
    TestEveryCall(Steps, nullptr);
    for (const char *Method : {"LockPort", "UnlockPort", "GetDeviceMetrics", "ReadSerialNumber", "SetSerialNumber"})
        EXPECT_TRUE(FailedMethods.contains(QLatin1String(Method))) << Method;
    ExpectEveryMethodFailed();
}

// In the file-exchange mode: the check, the closing itself, the reads after it and the
// closing report; a read that fails after the closing is repeated with "Повторить".
TEST_F(TFaultRoutes, ArchiveClosingWithItsReport)
{
    const auto Prepare = [this] {
        RegisterBefore();
        VirtualBench().SetUnsent(TcpRegister, 0);
        Controller().Q9Mode = true;
    };
    QList<TStep> Steps = ToWorkTypeOverTcp(3);
    Steps.append({"unsent messages", Nothing, Press("btnUpdataState"), "TfmCheckStatusBeforeCloseFN"});
    Steps.append(
        {"closing",
         Nothing,
         Press("btnNext"),
         "TfmCloseFN",
         {{"FNCloseFiscalMode", "lblStatus", QStringLiteral("Ошибка при закрытии архива ФН: ") + FaultMessage}},
         {},
         false,
         nullptr,
         [](TRouteTest &T) {
             EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::ArchiveClosed);
             EXPECT_TRUE(T.Control<QAbstractButton>("btnSaveQ9")->isVisible());
         }});
    Steps.append({"closing report",
                  [](TRouteTest &T) { T.Dialogs.QueueFileName(T.Dir.filePath(QStringLiteral("close.txt"))); },
                  Press("btnSaveQ9"),
                  "TfmCloseFN",
                  {},
                  {},
                  false,
                  nullptr,
                  [](TRouteTest &T) {
                      const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
                      const TVirtualDocument &Doc = FN.Documents.last();
                      ASSERT_EQ(Doc.Kind, TVirtualDocument::CloseArchive);
                      const QByteArray Report = FileBytes(T.Dir.filePath(QStringLiteral("close.txt")));
                      for (const QString &Line :
                           QStringList{QStringLiteral("порядковый номер ФД: ") + QString::number(Doc.Number),
                                       QStringLiteral("ФП документа: ") + Doc.FiscalSign,
                                       QStringLiteral("дата, время: ")
                                           + Doc.DateTime.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                       QStringLiteral("номер смены: ") + QString::number(FN.Shift),
                                       QStringLiteral("зав. номер ФН: ") + FN.Serial,
                                       QStringLiteral("наименование пользователя: ООО \"Ромашка\"")})
                          EXPECT_TRUE(Report.contains(Cp1251Lines({Line}))) << Line.toStdString();
                  }});
    TestEveryCall(Steps, Prepare);
    for (const char *Method : {"FNCloseFiscalMode", "FNGetStatus", "FNFindDocument", "FNGetCurrentSessionParams"})
        EXPECT_TRUE(FailedMethods.contains(QLatin1String(Method))) << Method;
    ExpectEveryMethodFailed();
}

namespace {
// "Далее >" once the page lets the user go on (a link check runs meanwhile).
std::function<void(TRouteTest &)> PressWhenEnabled(const char *AButton)
{
    return [AButton](TRouteTest &T) {
        ASSERT_TRUE(WaitFor([&] { return T.Enabled(AButton); }, 20000));
        Press(AButton)(T);
    };
}
// The link check of the page shown has ended, when it runs one.
void WaitForTheCheck(TRouteTest &T)
{
    if (T.Shown() == QLatin1String("TfmCheckEthernet") || T.Shown() == QLatin1String("TfmCheckRNDIS"))
        ASSERT_TRUE(WaitFor([&] { return T.Control<QAbstractButton>("btnStart")->isEnabled(); }, 20000));
}
// The check that failed is repeated with its own button: the link check's, or the ОФД exchange's
// where the link type has no link check.
void RepeatTheCheck(TRouteTest &T)
{
    if (T.Shown() == QLatin1String("TfmOFDExchangeState")) {
        T.Click("btnRefresh");
        return;
    }
    T.Click("btnStart");
    WaitForTheCheck(T);
}
// A failure inside the link check shows on the page, in the driver's or the check's words.
QList<TOnPage> CheckOnPage()
{
    QList<TOnPage> L;
    for (const char *Method : {"ReadTable", "GetECRStatus", "GetFieldStruct", "ReadModelParamValue"})
        L.append({QLatin1String(Method), "lblStatus", FaultText});
    return L;
}

// The ОФД link set up on a registered register: the ОФД settings, the link type, its settings,
// the link check where the link type has one, the ОФД exchange, the driver settings and the end.
QList<TStep> LinkSetUp(int ALinkItem, const char *ASettingsPage, const char *AAfterSettings,
                       const std::function<void(TRouteTest &)> &AFill)
{
    QList<TStep> Steps = ToWorkTypeOverTcp(4, "TfmOFDParams");
    Steps.append({"ОФД settings", Edits({{"edtOFDServer", "ofd.example.ru"}, {"edtOFDPort", "7777"}}), Press("btnNext"),
                  "TfmSelectNetType"});
    Steps.append({"link type", Pick("listBox", ALinkItem), Press("btnNext"), ASettingsPage});
    Steps.append(
        {"link settings",
         AFill,
         [](TRouteTest &T) {
             Press("btnNext")(T);
             WaitForTheCheck(T);
         },
         AAfterSettings,
         CheckOnPage(),
         {},
         false,
         RepeatTheCheck,
         [](TRouteTest &T) {
             if (T.Shown() != QLatin1String("TfmOFDExchangeState")) {
                 EXPECT_TRUE(
                     T.Control<QLabel>("lblStatus")->text().startsWith(QStringLiteral("Связь успешно установлена")))
                     << T.Control<QLabel>("lblStatus")->text().toStdString();
             }
         }});
    if (QLatin1String(AAfterSettings) != QLatin1String("TfmOFDExchangeState"))
        Steps.append({"to the ОФД exchange", Nothing, PressWhenEnabled("btnNext"), "TfmOFDExchangeState"});
    Steps.append({"ОФД exchange again",
                  Nothing,
                  Press("btnRefresh"),
                  "TfmOFDExchangeState",
                  {},
                  {},
                  false,
                  nullptr,
                  [](TRouteTest &T) {
                      EXPECT_TRUE(T.Control<QLabel>("lblInfo")->text().startsWith(
                          QStringLiteral("Все документы успешно отправлены в ОФД")));
                  }});
    // The driver's own settings dialog: its failure is shown as any other.
    Steps.append({"driver settings", Nothing, Press("btnMenu"), "TfmOFDExchangeState"});
    Steps.append({"to the end", Nothing, Press("btnNext"), "TfmFinalMessage"});
    return Steps;
}

void RegisteredAndSent()
{
    TRouteTest::RegisterBefore();
    VirtualBench().SetUnsent(TcpRegister, 0);
}

// Every method of the driver interface, each failed by at least one of the routes below; the
// routes check their own part, and this list is checked against the interface.
struct TRouteFailures
{
    const char *Route;
    QStringList Methods;
};
const QList<TRouteFailures> &RouteFailures()
{
    static const QList<TRouteFailures> List = {
        {"FirstRegistrationOverTcp",
         {"GetECRStatus", "GetDeviceMetrics", "ReadSerialNumber", "FNGetSerial", "FNGetStatus", "FNGetExpirationTime",
          "ReadModelParamValue", "ReadTable", "WriteTable", "GetFieldStruct", "ReadDateTime",
          "FNBeginRegistrationReport", "FNBuildRegistrationReport", "FNGetFiscalizationResult", "WaitForPrinting",
          "PrintString", "GetFontMetrics", "FeedDocument"}},
        {"ReregistrationOverTcp", {"FNBuildReregistrationReport"}},
        {"NewRegisterFoundByTheSearchOverCom", {"LockPort", "UnlockPort", "SetSerialNumber"}},
        {"ArchiveClosingWithItsReport",
         {"FNCloseFiscalMode", "FNFindDocument", "FNGetCurrentSessionParams", "FNGetInfoExchangeStatus"}},
        {"LinkSetUpOverEthernet", {"ShowProperties", "FNGetInfoExchangeStatus"}},
        {"LinkSetUpOverWiFi", {"WriteTable"}},
        {"LinkSetUpOverRNDIS", {"GetECRStatus"}},
        {"FileExchangeReregistration", {"FNGetVersion", "FNSendTag", "SetDateTime"}},
        {"AReportLeftOpenIsCancelledAtTheNextTry", {"FNCancelDocument"}},
    };
    return List;
}
QStringList FailuresOf(const char *ARoute)
{
    for (const TRouteFailures &R : RouteFailures())
        if (QLatin1String(R.Route) == QLatin1String(ARoute))
            return R.Methods;
    return {};
}
} // namespace

void TFaultRoutes::ExpectRouteFailures(const char *ARoute)
{
    ExpectEveryMethodFailed();
    for (const QString &Method : FailuresOf(ARoute))
        EXPECT_TRUE(FailedMethods.contains(Method)) << Method.toStdString();
}

TEST_F(TFaultRoutes, LinkSetUpOverEthernet)
{
    // A static address: the check reads it at once (waiting for DHCP would poll a number of times
    // that depends on the timing).
    TestEveryCall(LinkSetUp(0, "TfmEthernetParams", "TfmCheckEthernet",
                            [](TRouteTest &T) {
                                if (T.Control<QCheckBox>("chkDHCP")->isChecked())
                                    T.Click("chkDHCP");
                                T.Type("ipStatic", QStringLiteral("192.168.1.50"));
                                T.Type("ipMask", QStringLiteral("255.255.255.0"));
                            }),
                  RegisteredAndSent);
    ExpectRouteFailures("LinkSetUpOverEthernet");
}

TEST_F(TFaultRoutes, LinkSetUpOverWiFi)
{
    TestEveryCall(LinkSetUp(1, "TfmWiFiParams", "TfmOFDExchangeState",
                            Edits({{"edtWiFiSSID", "Сеть"}, {"edtWiFiPass", "пароль-1234"}})),
                  RegisteredAndSent);
    ExpectRouteFailures("LinkSetUpOverWiFi");
}

TEST_F(TFaultRoutes, LinkSetUpOverRNDIS)
{
    TestEveryCall(LinkSetUp(2, "TfmRNDISParams", "TfmCheckRNDIS",
                            [](TRouteTest &T) {
                                T.Type("ipStatic", QStringLiteral("192.168.137.111"));
                                T.Type("ipMask", QStringLiteral("255.255.255.0"));
                                T.Type("edtTCPPort", QStringLiteral("7779"));
                            }),
                  RegisteredAndSent);
    ExpectRouteFailures("LinkSetUpOverRNDIS");
}

// The two pages of the file exchange: the device parameters written, the parameter file read (its
// cashier's ИНН goes as a tag of the report), the register's clock set from the computer's, the
// re-registration.
TEST_F(TFaultRoutes, FileExchangeReregistration)
{
    const auto Prepare = [this] {
        RegisterBefore();
        Controller().Q9Mode = true;
        // The register's clock is 10 minutes behind: the confirmation page offers to set it.
        VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.ClockOffset = -600 * 1000; });
        const TRegParams P = SampleRegParams(TcpRegisterSerial);
        const QStringList Lines = {
            QStringLiteral("наименование пользователя: ") + P.User,
            QStringLiteral("Адрес: ") + P.Address,
            QStringLiteral("ИНН пользователя: ") + P.INN,
            QStringLiteral("рег. номер ККТ: ") + P.RNM,
            QStringLiteral("Кассир (ИНН): 500100732259"),
            QStringLiteral("Кассир (Должность): Кассир"),
            QStringLiteral("Кассир (ФИО): Иванова"),
            QStringLiteral("системы налогообложения: 0"),
            QStringLiteral("Признак банковского агента: 0"),
            QStringLiteral("Признак банковского субагента: 0"),
            QStringLiteral("признак платежного агента: 1"),
            QStringLiteral("автономный режим: 0"),
            QStringLiteral("признак АС БСО: 0"),
            QStringLiteral("признак шифрования: 0"),
            QStringLiteral("автоматический режим: 0"),
            QStringLiteral("признак услуги: 0"),
            QStringLiteral("признак расчетов в интернете: 0"),
            QStringLiteral("Номер автомата: "),
            QStringLiteral("место расчетов: Магазин"),
            QStringLiteral("наименование ОФД: ОФД-Тест"),
            QStringLiteral("ИНН ОФД: 7704358518"),
            QStringLiteral("Сервер ОФД: ofd.example.ru"),
            QStringLiteral("Порт: 7777"),
            QStringLiteral("Версия ФФД: 2"),
            QStringLiteral("Электронный адрес отправителя: kkt@example.ru"),
            QStringLiteral("Адрес сайта ФНС: www.nalog.ru"),
            QStringLiteral("Код причины перерегистрации: 3"),
        };
        QFile File(Dir.filePath(QStringLiteral("params.txt")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("\xEF\xBB\xBF" + Lines.join(QStringLiteral("\r\n")).toUtf8());
    };
    const auto WithFile = [](const char *AName) {
        return [AName](TRouteTest &T) {
            T.Dialogs.Clear();
            T.Dialogs.QueueFileName(T.Dir.filePath(QLatin1String(AName)));
            Press("btnNext")(T);
        };
    };
    QList<TStep> Steps = ToWorkTypeOverTcp(1, "TfmKKTParamsQ9");
    Steps.append({"device parameters", Nothing, WithFile("kkt.txt"), "TfmOpenRegParamsQ9"});
    Steps.append({"parameter file",
                  Nothing,
                  WithFile("params.txt"),
                  "TfmFiscalizationBefore",
                  {{"ReadDateTime", "lblClock", FaultMessage}}});
    Steps.append({"register clock",
                  Nothing,
                  Press("btnSetClock"),
                  "TfmFiscalizationBefore",
                  {{"ReadDateTime", "lblClock", FaultMessage}},
                  {},
                  false,
                  nullptr,
                  [](TRouteTest &T) {
                      EXPECT_TRUE(T.Control<QLabel>("lblClock")->text().startsWith(
                          QStringLiteral("Время ККТ установлено: ")));
                  }});
    Steps.append({"re-registration",
                  Nothing,
                  Press("btnNext"),
                  "TfmFiscalizationInfo",
                  {},
                  {},
                  false,
                  nullptr,
                  [](TRouteTest &) {
                      const TVirtualDocument Doc = VirtualBench().FiscalStorage(TcpRegister).Documents.last();
                      EXPECT_EQ(Doc.Kind, TVirtualDocument::Reregistration);
                      EXPECT_EQ(Doc.Tags.value(1203).toString(), QStringLiteral("500100732259"));
                  }});
    TestEveryCall(Steps, Prepare);
    ExpectRouteFailures("FileExchangeReregistration");
}

// The open report is cancelled after a failed tag; a cancel that fails too is not told by the
// wizard (the tag's failure is): the next try cancels the document left open first and registers.
TEST_F(TFaultRoutes, AReportLeftOpenIsCancelledAtTheNextTry)
{
    const auto Prepare = [] {
        RegisterBefore();
        VirtualBench().SetUnsent(TcpRegister, 0);
    };
    Restart(Prepare);
    QList<TStep> Steps = ToWorkTypeOverTcp(1);
    Steps.append(RegistrationData().mid(0, 6));
    for (const TStep &Step : Steps) {
        Do(Step);
        ASSERT_EQ(Shown(), Step.After) << Step.Name << ": " << TakeErrors().join(u'|').toStdString();
    }
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore");
    Controller().RegParams.CashierINN = QStringLiteral("500100732259"); // sent as a tag
    const int Documents = int(VirtualBench().FiscalStorage(TcpRegister).Documents.size());
    TakeErrors();
    VirtualBench().InjectFault(QStringLiteral("FNSendTag"), FaultCode, true, FaultText);
    VirtualBench().InjectFault(QStringLiteral("FNCancelDocument"), FaultCode, true, FaultText);
    Press("btnNext")(*this);
    EXPECT_EQ(TakeErrors(), QStringList{ErrorBoxText(QStringLiteral("Ошибка ") + FaultMessage)});
    EXPECT_EQ(Shown(), "TfmFiscalizationBefore");
    EXPECT_EQ(VirtualBench().LogEntries().last().Method, "Disconnect");
    FailedMethods.insert(QStringLiteral("FNCancelDocument"));
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).Documents.size(), Documents);
    // The document is still open: the next try cancels it before it writes anything.
    const qsizetype Before = VirtualBench().LogEntries().size();
    Press("btnNext")(*this);
    const QStringList Again = TakeErrors();
    EXPECT_TRUE(Again.isEmpty()) << Again.join(u'|').toStdString();
    const QList<TVirtualLogEntry> Made = VirtualBench().LogEntries().mid(Before);
    const auto Cancel = std::find_if(Made.begin(), Made.end(),
                                     [](const TVirtualLogEntry &E) { return E.Method == "FNCancelDocument"; });
    const auto Write =
        std::find_if(Made.begin(), Made.end(), [](const TVirtualLogEntry &E) { return E.Method == "WriteTable"; });
    ASSERT_NE(Cancel, Made.end());
    EXPECT_LT(Cancel, Write);
    EXPECT_EQ(Shown(), "TfmFiscalizationInfo");
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).Documents.size(), Documents + 1);
    for (const QString &Method : FailuresOf("AReportLeftOpenIsCancelledAtTheNextTry"))
        EXPECT_TRUE(FailedMethods.contains(Method)) << Method.toStdString();
}

// The routes above together fail every method of the driver interface but the two whose result
// nobody checks.
TEST(TFaultRoutesCover, EveryMethodOfTheDriverInterface)
{
    QSet<QString> Failed;
    for (const TRouteFailures &R : RouteFailures())
        for (const QString &Method : R.Methods)
            Failed.insert(Method);
    QStringList Methods;
#define FAULT_ROUTES_METHOD(name) Methods.append(QStringLiteral(#name));
    TORMEL_METHODS(FAULT_ROUTES_METHOD)
#undef FAULT_ROUTES_METHOD
    for (const QString &Method : std::as_const(Methods)) {
        if (!Exempt(Method)) {
            EXPECT_TRUE(Failed.contains(Method)) << Method.toStdString();
        }
    }
}
