// Every driver call of a route made to fail once, in turn: the calls come from the command log
// of a clean walk of the route, so none can be missed, the irreversible ones and those after
// them included. Each failure ends with the driver's message, the link closed and nothing lost,
// and the route goes on to its end once the user repeats the step.
#include "RouteHarness.h"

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

QList<TStep> ToWorkTypeOverTcp(int AItem)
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
         AItem == 0   ? "TfmEnterSerial"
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
