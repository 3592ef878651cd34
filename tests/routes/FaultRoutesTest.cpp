// Every driver call of a route made to fail once: the wizard shows the driver's message, stays
// where it was with the link closed, and the same step goes on once the fault is gone.
#include "RouteHarness.h"


namespace {
constexpr int FaultCode = 200;
const QString FaultText = QStringLiteral("Тестовый сбой");

// One user step of a route: what the user fills in, the action that goes on, the page after it.
struct TStep
{
    const char *Name;
    std::function<void(TRouteTest &)> Fill;
    std::function<void(TRouteTest &)> Press;
    QString After;
    // Calls whose failure this step does not put in an error box: the page reports it on
    // itself, or the result is not checked on purpose.
    QStringList NotReported;
    // How the user repeats the step when the page after it could not read the register; by
    // default back and the step once more.
    std::function<void(TRouteTest &)> RetryShown = nullptr;
};

TVirtualFault FaultFor(const TVirtualLogEntry &AEntry)
{
    return FaultAt(AEntry, FaultCode, FaultText);
}

QString FaultName(const TVirtualFault &AFault)
{
    return AFault.Method + QStringLiteral(" T=%1 F=%2 P=%3").arg(AFault.Table).arg(AFault.Field).arg(AFault.Param);
}

// Calls that no page checks: closing the link, cancelling a document, the paper cut.
bool Unchecked(const QString &AMethod)
{
    return AMethod == QLatin1String("Disconnect") || AMethod == QLatin1String("FNCancelDocument")
           || AMethod == QLatin1String("CutCheck");
}
} // namespace

class TFaultRoutes : public TRouteTest
{
protected:
    void TestEveryCall(const QList<TStep> &ASteps, const std::function<void()> &APrepare)
    {
        // A clean walk tells which calls each step makes.
        QList<QList<TVirtualFault>> Faults;
        Restart(APrepare);
        for (const TStep &Step : ASteps) {
            Step.Fill(*this);
            const int Before = int(VirtualBench().LogEntries().size());
            Step.Press(*this);
            ASSERT_EQ(Shown(), Step.After) << Step.Name << ": " << TakeErrors().join(u'|').toStdString();
            QList<TVirtualFault> StepFaults;
            QStringList Seen;
            const QList<TVirtualLogEntry> Entries = VirtualBench().LogEntries().mid(Before);
            for (const TVirtualLogEntry &Entry : Entries) {
                const TVirtualFault Fault = FaultFor(Entry);
                if (Unchecked(Entry.Method) || Step.NotReported.contains(Entry.Method) || Seen.contains(FaultName(Fault)))
                    continue;
                Seen.append(FaultName(Fault));
                StepFaults.append(Fault);
            }
            Faults.append(StepFaults);
        }

        int Checked = 0;
        for (int I = 0; I < ASteps.size(); ++I) {
            for (const TVirtualFault &Fault : std::as_const(Faults[I])) {
                SCOPED_TRACE(std::string(ASteps[I].Name) + ": " + FaultName(Fault).toStdString());
                Restart(APrepare);
                for (int J = 0; J < I; ++J)
                    Do(ASteps[J]);
                const QString Page = Shown();
                ASteps[I].Fill(*this);
                TakeErrors();
                VirtualBench().InjectFault(Fault);
                ASteps[I].Press(*this);
                VirtualBench().ClearFaults();

                const QStringList Errors = TakeErrors();
                ASSERT_EQ(Errors.size(), 1);
                EXPECT_TRUE(Errors[0].contains(QString::number(FaultCode) + QStringLiteral(", ") + FaultText))
                    << Errors[0].toStdString();
                ASSERT_FALSE(VirtualBench().LogEntries().isEmpty());
                EXPECT_EQ(VirtualBench().LogEntries().last().Method, "Disconnect");
                if (Shown() == Page) {
                    // Refused: the same action again, with what the user entered still there.
                    ASteps[I].Press(*this);
                } else if (ASteps[I].RetryShown) {
                    ASSERT_EQ(Shown(), ASteps[I].After);
                    ASteps[I].RetryShown(*this);
                } else {
                    // The next page could not read the register: back, and the step once more.
                    ASSERT_EQ(Shown(), ASteps[I].After);
                    Click("btnPrev");
                    ASSERT_EQ(Shown(), Page);
                    TakeErrors();
                    Do(ASteps[I]);
                }
                EXPECT_EQ(Shown(), ASteps[I].After);
                EXPECT_TRUE(TakeErrors().isEmpty());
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

QList<TStep> ToWorkType(int AItem)
{
    return {
        {"connection page", Nothing, Press("btnNext"), "TfmSelectPortType", {}},
        {"port type", Pick("listBox", 1), Press("btnNext"), "TfmTCPParams", {}},
        {"TCP check", Edits({{"edtIP", "127.0.0.1"}, {"edtTCPPort", "7778"}}), Press("btnCheckConnection"),
         "TfmTCPParams", {"GetECRStatus"}},
        // Coming back to the TCP page asks for the check again before "Далее >".
        {"to the work type", Press("btnCheckConnection"), Press("btnNext"), "TfmSelectWorkType", {}},
        {"work type", Pick("listBox", AItem), Press("btnNext"),
         AItem == 0 ? "TfmEnterSerial" : AItem == 3 ? "TfmCheckStatusBeforeCloseFN" : "TfmSelectClientType", {}},
    };
}

QList<TStep> RegistrationData()
{
    return {
        {"client type", Pick("listBox", 0), Press("btnNext"), "TfmFFD", {}},
        {"ФФД", Nothing, Press("btnNext"), "TfmOFDParams", {}},
        {"ОФД settings",
         Edits({{"edtOFDServer", "ofd.example.ru"}, {"edtOFDPort", "7777"}, {"edtOFDName", "Оператор"},
                {"edtOFDUrl", "ofd.example.ru"}, {"edtINNOFD", "7704211201"}, {"edtTaxOfficeURL", "www.nalog.gov.ru"}}),
         Press("btnNext"), "TfmUserParams", {}},
        {"place of installation",
         Edits({{"edtUser", "ООО Ромашка"}, {"edtOperator", "Иванов"}, {"edtAddress", "Москва"},
                {"edtPaymentPlace", "Зал"}, {"edtSenderEmail", "a@example.ru"}}),
         Press("btnNext"), "TfmINN", {}},
        // In a re-registration the next page asks for the last fiscalization and ignores a refusal.
        {"ИНН", Edits({{"edtINN", "7707083893"}, {"edtRNM", "0000000001012345"}}), Press("btnNext"), "TfmWorkMode",
         {"FNGetFiscalizationResult"}},
        {"tax systems",
         [](TRouteTest &T) { T.Control<QCheckBox>("chkTax1")->setChecked(true); }, Press("btnNext"),
         "TfmFiscalizationBefore", {}},
        // Registered, but the result could not be read: "Далее >" reads it again.
        {"registration", Nothing, Press("btnNext"), "TfmFiscalizationInfo", {},
         [](TRouteTest &T) {
             EXPECT_FALSE(T.Control<QAbstractButton>("btnPrintReceipt")->isEnabled());
             Press("btnNext")(T);
             EXPECT_TRUE(T.Control<QAbstractButton>("btnPrintReceipt")->isEnabled());
         }},
        // A line that fails to print does not stop the others.
        {"print", Nothing, Press("btnPrintReceipt"), "TfmFiscalizationInfo", {"PrintString", "WaitForPrinting"}},
    };
}
} // namespace

TEST_F(TFaultRoutes, FirstRegistrationOverTcp)
{
    QList<TStep> Steps = ToWorkType(0);
    Steps.append({"serial number", Nothing, Press("btnNext"), "TfmSelectClientType", {}});
    Steps.append(RegistrationData());
    Steps.append({"to the link type", Nothing, Press("btnNext"), "TfmSelectNetType", {}});
    Steps.append({"link type", Pick("listBox", 0), Press("btnNext"), "TfmEthernetParams", {}});
    TestEveryCall(Steps, nullptr);
}

TEST_F(TFaultRoutes, ReregistrationAndArchiveClosing)
{
    const auto Registered = [this] { RegisterBefore(); };
    QList<TStep> Steps = ToWorkType(1);
    Steps.append(RegistrationData());
    TestEveryCall(Steps, Registered);

    QList<TStep> Closing = ToWorkType(3);
    Closing.append({"unsent messages", Nothing, Press("btnUpdataState"), "TfmCheckStatusBeforeCloseFN", {}});
    TestEveryCall(Closing, Registered);
}
