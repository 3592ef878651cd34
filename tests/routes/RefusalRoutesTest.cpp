// What the register refuses, walked through the real window up to the confirmation: the
// register's message appears, the wizard stays with what was entered, and the register's fiscal
// storage, tape and tables are as they were (apart from the settings written before the refused
// command, which stay as the registration procedure says).
#include "RouteHarness.h"

#include <QRegularExpression>

namespace {

// A parameter file as the other system prepares it, for kkt2 and ValidINN; AChanges replace
// (or, with a null value, remove) attributes by name.
QStringList ParamLines(const QList<std::pair<QString, QString>> &AChanges)
{
    QList<std::pair<QString, QString>> Lines = {
        {"наименование пользователя", "ООО \"Ромашка\""},
        {"Адрес", "г. Москва, ул. Ленина, д. 1"},
        {"ИНН пользователя", ValidINN},
        {"рег. номер ККТ", TcpRegisterRNM()},
        {"Кассир (ИНН)", "500100732259"},
        {"Кассир (Должность)", "Старший кассир"},
        {"Кассир (ФИО)", "Иванов Иван Иванович"},
        {"системы налогообложения", "1"},
        {"Признак банковского агента", "0"},
        {"Признак банковского субагента", "0"},
        {"признак платежного агента", "1"},
        {"автономный режим", "0"},
        {"признак АС БСО", "0"},
        {"признак шифрования", "1"},
        {"автоматический режим", "0"},
        {"признак услуги", "0"},
        {"признак расчетов в интернете", "0"},
        {"Номер автомата", ""},
        {"место расчетов", "Торговый зал"},
        {"наименование ОФД", "ООО \"Оператор\""},
        {"ИНН ОФД", "7704211201"},
        {"Сервер ОФД", "ofd.example.ru"},
        {"Порт", "7777"},
        {"Версия ФФД", "2"},
        {"Электронный адрес отправителя", "kassa@example.ru"},
        {"Адрес сайта ФНС", "www.nalog.gov.ru"},
        {"Код причины перерегистрации", "3"},
    };
    for (const auto &[Name, Value] : AChanges) {
        bool Found = false;
        for (auto &Line : Lines)
            if (Line.first == Name) {
                Line.second = Value;
                Found = true;
            }
        if (!Found)
            Lines.append({Name, Value});
    }
    QStringList Result;
    for (const auto &[Name, Value] : Lines)
        if (!Value.isNull())
            Result.append(Name + QStringLiteral(": ") + Value);
    return Result;
}

enum class TRoute
{
    Pages,
    PagesSameFN,
    File
};

struct TRefusal
{
    const char *What;
    int Code; // the register's answer
    TRoute Route = TRoute::Pages;
    int Item = 0;                                               // the work type
    std::function<void(TRouteTest &)> Prepare = nullptr;        // the bench, before the walk
    QList<std::pair<QString, QString>> File = {};               // changes to the parameter file
    std::function<void(TRouteTest &)> AtConfirmation = nullptr; // just before "Далее >" there
    QString SerialTyped = {};                                   // typed on the serial-number page, when it asks
    int FFDItem = 2;                                            // the item of the ФФД list (pages)
    std::function<QString()> Description = nullptr;             // the register's description, when not the code's own
};

// The table cells that the command log shows written with success since AFrom, with the values
// written.
QMap<quint64, QString> WrittenCells(qsizetype AFrom)
{
    static const QRegularExpression Write(QStringLiteral("^T=(\\d+) R=(\\d+) F=(\\d+) [SI]=(.*)$"));
    QMap<quint64, QString> Cells;
    const QList<TVirtualLogEntry> Log = VirtualBench().LogEntries();
    for (qsizetype I = AFrom; I < Log.size(); ++I) {
        const TVirtualLogEntry &E = Log[I];
        if (E.Method != QLatin1String("WriteTable") || E.Result != 0 || E.RegisterId != TcpRegister)
            continue;
        const QRegularExpressionMatch M = Write.match(E.Args);
        if (M.hasMatch())
            Cells.insert(
                TVirtualRegister::TableKey(M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt()),
                M.captured(4));
    }
    return Cells;
}

QString Cell(quint64 AKey)
{
    return QStringLiteral("%1.%2.%3").arg(AKey >> 40).arg((AKey >> 20) & 0xFFFFF).arg(AKey & 0xFFFFF);
}

} // namespace

class TRefusalRoutes : public TRouteTest
{
protected:
    std::unique_ptr<TOrmel> OtherProgram;

    void TearDown() override
    {
        OtherProgram.reset();
        TRouteTest::TearDown();
    }

    // From the first page to the confirmation, as the row says.
    void WalkToConfirmation(const TRefusal &ARow)
    {
        WalkToTheData(ARow);
        if (HasFatalFailure() || ARow.Route != TRoute::File)
            return;
        OpenParamFile(ARow.File);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    }

    // From the first page to the confirmation (pages) or to the parameter-file page (file).
    void WalkToTheData(const TRefusal &ARow)
    {
        if (ARow.Route == TRoute::File)
            Controller().Q9Mode = true;
        ConnectOverTcp();
        Choose("listBox", ARow.Item);
        Next();
        if (ARow.Item == 0) {
            ASSERT_EQ(Shown(), "TfmEnterSerial");
            if (!ARow.SerialTyped.isEmpty())
                Type("edtSerial", ARow.SerialTyped);
            Next();
        }
        if (ARow.Route != TRoute::File) {
            FillRegistrationData(ARow.Route == TRoute::PagesSameFN, ARow.FFDItem);
            return;
        }
        ASSERT_EQ(Shown(), "TfmKKTParamsQ9");
        Dialogs.QueueFileName(Dir.filePath(QStringLiteral("kkt.txt")));
        Next();
        ASSERT_EQ(Shown(), "TfmOpenRegParamsQ9") << TakeErrors().join(u'|').toStdString();
    }

    // On the parameter-file page: the user picks the parameter file with AChanges.
    void OpenParamFile(const QList<std::pair<QString, QString>> &AChanges)
    {
        const QString ParamFile = Dir.filePath(QStringLiteral("params.txt"));
        QFile File(ParamFile);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Cp1251Lines(ParamLines(AChanges)));
        File.close();
        Dialogs.QueueFileName(ParamFile);
        Next();
    }

    static QStringList Entered()
    {
        const TRegParams &P = Controller().RegParams;
        return {P.INN,
                P.RNM,
                P.User,
                P.Cashier,
                P.Address,
                P.PayPlace,
                P.SenderEmail,
                P.AutomatNumber,
                QString::number(P.TaxSystem),
                QString::number(P.WorkMode),
                QString::number(P.ReasonCode),
                QString::number(P.FFD),
                P.OFDServer,
                P.OFDName};
    }

    void Check(const TRefusal &ARow)
    {
        SCOPED_TRACE(ARow.What);
        OnWorkModePage = nullptr; // each row does on the work-mode page only what it says
        if (ARow.Prepare)
            ARow.Prepare(*this);
        WalkToConfirmation(ARow);
        if (HasFatalFailure())
            return;
        if (ARow.AtConfirmation)
            ARow.AtConfirmation(*this);
        const QStringList EnteredBefore = Entered();
        const QString MemoBefore = Control<QPlainTextEdit>("Memo")->toPlainText();
        const TVirtualRegister Before = VirtualBench().Register(TcpRegister);
        const qsizetype LogStart = VirtualBench().LogEntries().size();
        TakeErrors();

        Next(); // "Регистрация ККТ"

        const QString Description = ARow.Description ? ARow.Description() : VirtualCodeDescription(ARow.Code);
        EXPECT_EQ(TakeErrors(),
                  QStringList{ErrorBoxText(QStringLiteral("Ошибка %1, %2").arg(ARow.Code).arg(Description))});
        EXPECT_EQ(Shown(), "TfmFiscalizationBefore");
        EXPECT_EQ(Entered(), EnteredBefore);
        EXPECT_EQ(Control<QPlainTextEdit>("Memo")->toPlainText(), MemoBefore);

        const TVirtualRegister After = VirtualBench().Register(TcpRegister);
        EXPECT_EQ(After.FN.State, Before.FN.State);
        EXPECT_EQ(After.FN.LastDocument, Before.FN.LastDocument);
        EXPECT_EQ(After.FN.Documents.size(), Before.FN.Documents.size());
        EXPECT_EQ(After.FN.Unsent, Before.FN.Unsent);
        EXPECT_EQ(After.FN.ReportOpen, Before.FN.ReportOpen); // the wizard's own report was cancelled
        EXPECT_EQ(After.Tape, Before.Tape);
        EXPECT_EQ(After.Serial, Before.Serial);
        const QMap<quint64, QString> Written = WrittenCells(LogStart);
        QStringList Changed;
        for (auto It = After.Values.cbegin(); It != After.Values.cend(); ++It) {
            if (Before.Values.value(It.key()) == It.value())
                continue;
            if (!Written.contains(It.key()) || Written.value(It.key()) != It.value().toString())
                Changed.append(Cell(It.key()) + QStringLiteral("=") + It.value().toString());
        }
        EXPECT_TRUE(Changed.isEmpty()) << "changed without a write: " << Changed.join(u' ').toStdString();
    }
};

namespace {

void RegisteredBefore(TRouteTest &)
{
    TRouteTest::RegisterBefore();
}

// kkt2 with the model that lacks fields 14-16 of table 18 (and so knows ФФД 1.0 only).
void OldModel(TRouteTest &)
{
    TVirtualRegister R = MakeVirtualRegister(TcpRegister, VirtualModelNoOFD);
    R.Serial = TcpRegisterSerial;
    R.TcpAddress = QStringLiteral("127.0.0.1");
    R.TcpPort = 7778;
    VirtualBench().AddRegister(R);
}

void NoSerialNumber(TRouteTest &)
{
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.Serial.clear(); });
}

// Registered before; since then the register's clock has lost an hour (a flat clock battery).
void ClockBehindTheLastDocument(TRouteTest &T)
{
    RegisteredBefore(T);
    VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.ClockOffset = -3600 * 1000; });
}

QString LastDocumentNamed()
{
    const QDateTime Last = VirtualBench().FiscalStorage(TcpRegister).Documents.last().DateTime;
    return VirtualCodeDescription(VirtualResult::DateBeforeLastDocument) + QStringLiteral(": ")
           + Last.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A new shared driver object in place of the one the wizard set up, with the same connection
// but only the driver's default password: a wizard that forgot to give it the administrator's.
void NewDriverObjectWithoutThePassword(TRouteTest &)
{
    const QString Host = Driver->ComputerName();
    const int Port = Driver->TCPPort();
    FreeDriver();
    CreateDriver();
    SetTCPConnection(*Driver, Host, Port);
}

} // namespace

TEST_F(TRefusalRoutes, EveryRefusalOfTheRegisterThroughTheWindow)
{
    const QString OtherINN = QStringLiteral("7736207543");
    const QDate Today = VirtualBench().CurrentDateTime().date();
    using namespace VirtualResult;
    const TRefusal Rows[] = {
        // The parameter file is not checked by pages: what it gives reaches the register.
        {"ИНН with a wrong check digit", FNBadINN, TRoute::File, 0, nullptr, {{"ИНН пользователя", "7707083894"}}},
        {"ИНН of 11 digits", FNBadINN, TRoute::File, 0, nullptr, {{"ИНН пользователя", "77070838931"}}},
        {"РНМ of 10 digits", FNBadRNM, TRoute::File, 0, nullptr, {{"рег. номер ККТ", "0000000001"}}},
        {"РНМ of another register",
         FNBadRNM,
         TRoute::File,
         0,
         nullptr,
         {{"рег. номер ККТ", ValidRNM("1", ValidINN, "0123456780")}}},
        {"serial number never entered", NoSerial, TRoute::File, 0, NoSerialNumber},
        {"serial number entered, register not restarted",
         RestartNeeded,
         TRoute::File,
         0,
         [](TRouteTest &T) {
             NoSerialNumber(T);
             T.RestartWhenAsked = false;
         },
         {},
         nullptr,
         TcpRegisterSerial},
        {"empty user name", NoUserName, TRoute::File, 0, nullptr, {{"наименование пользователя", ""}}},
        {"empty address of settlement", NoAddress, TRoute::File, 0, nullptr, {{"Адрес", ""}}},
        {"ФФД 1.05 without the place of settlement", NoPayPlace, TRoute::File, 0, nullptr, {{"место расчетов", ""}}},
        {"ФФД code the model does not support",
         FFDNotSupported,
         TRoute::File,
         0,
         OldModel,
         {{"место расчетов", ""}, {"Электронный адрес отправителя", ""}, {"признак платежного агента", "0"}}},
        {"another taxpayer on the same storage",
         FNINNChanged,
         TRoute::File,
         1,
         RegisteredBefore,
         {{"ИНН пользователя", OtherINN}, {"рег. номер ККТ", ValidRNM("1", OtherINN, TcpRegisterSerial)}}},
        {"re-registration of an unregistered storage", FNWrongState, TRoute::File, 1},
        // Typed on the pages.
        {"automatic mode without the automat number", NoAutomatNumber, TRoute::Pages, 0,
         [](TRouteTest &T) {
             T.OnWorkModePage = [&T] {
                 T.Control<QCheckBox>("chkWorkMode2")->setChecked(true);
                 T.Control<QLineEdit>("edtAutomatNumber")->clear();
             };
         }},
        {"reason \"Замена ФН\" on the same storage", FNReasonNeedsNewFN, TRoute::PagesSameFN, 1,
         [](TRouteTest &T) {
             RegisteredBefore(T);
             T.OnWorkModePage = [&T] { T.Control<QComboBox>("cbReasonCode")->setCurrentIndex(0); };
         }},
        {"first registration of a registered storage", FNWrongState, TRoute::Pages, 0, RegisteredBefore},
        {"registration after the archive was closed", FNWrongState, TRoute::Pages, 0,
         [](TRouteTest &T) {
             RegisteredBefore(T);
             VirtualBench().SetFNState(TcpRegister, TFNState::ArchiveClosed);
         }},
        {"storage past its validity end", FNExpired, TRoute::Pages, 0,
         [Today](TRouteTest &) {
             VirtualBench().EditRegister(TcpRegister,
                                         [Today](TVirtualRegister &R) { R.FN.ValidUntil = Today.addDays(-1); });
         }},
        // What happens at the register meanwhile.
        {"a document of another program is open",
         DocumentOpen,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) {
             VirtualBench().EditRegister(TcpRegister, [](TVirtualRegister &R) { R.FN.ReportOpen = true; });
         }},
        {"another program holds the TCP session",
         NoLink,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [this](TRouteTest &) {
             OtherProgram = CreateOrmel();
             SetTCPConnection(*OtherProgram, QStringLiteral("127.0.0.1"), 7778);
             SetAdminPassword(*OtherProgram, BenchAdminPassword);
             ASSERT_EQ(OtherProgram->GetECRStatus(), 0);
         }},
        {"the driver's own password, not the administrator's",
         WrongPassword,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Driver->SetPassword(1); }},
        // Values no page gives, as another program might send them.
        {"no tax system",
         BadTaxSystem,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.TaxSystem = 0; }},
        {"a tax bit the code table does not define",
         BadTaxSystem,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.TaxSystem |= 64; }},
        {"a work-mode bit the code table does not define",
         BadWorkMode,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.WorkMode |= 128; }},
        {"no ИНН ОФД outside autonomous mode",
         NoOFDINN,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.OFDINN.clear(); }},
        {"an ИНН ОФД with a wrong check digit",
         FNBadOFDINN,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.OFDINN = QStringLiteral("7704211202"); }},
        {"a cashier's ИНН with a wrong check digit",
         FNBadCashierINN,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.CashierINN = QStringLiteral("500100732258"); }},
        {"a cashier's ИНН of an organisation",
         FNBadCashierINN,
         TRoute::Pages,
         0,
         nullptr,
         {},
         [](TRouteTest &) { Controller().RegParams.CashierINN = QStringLiteral("7704211201"); }},
        {"a driver object that did not get the administrator's password",
         WrongPassword,
         TRoute::Pages,
         0,
         nullptr,
         {},
         NewDriverObjectWithoutThePassword},
        // Chosen on the pages or given by the file, refused by the register.
        {"autonomous mode with the Internet, on the page", AutonomousInternet, TRoute::Pages, 0,
         [](TRouteTest &T) { T.OnWorkModePage = [&T] { T.Control<QCheckBox>("chkWorkMode1")->setChecked(true); }; }},
        {"autonomous mode with the Internet, in the file",
         AutonomousInternet,
         TRoute::File,
         0,
         nullptr,
         {{"автономный режим", "1"}, {"признак расчетов в интернете", "1"}}},
        {"a re-registration while the clock is behind the last document",
         DateBeforeLastDocument,
         TRoute::PagesSameFN,
         1,
         ClockBehindTheLastDocument,
         {},
         nullptr,
         {},
         2,
         LastDocumentNamed},
        {"ФФД 1.05 lowered to 1.0 on the same storage",
         FNFFDLowered,
         TRoute::PagesSameFN,
         1,
         RegisteredBefore,
         {},
         nullptr,
         {},
         1},
    };
    for (const TRefusal &Row : Rows) {
        TearDown();
        SetUp();
        Check(Row);
    }
}

// The same walks with what the register takes: each passes, so the rows above fail for their
// own reason only.
TEST_F(TRefusalRoutes, TheSameWalksWithValidDataRegister)
{
    const struct
    {
        TRoute Route;
        int Item;
        bool Registered;
        QList<std::pair<QString, QString>> File = {};
        bool Autonomous = false; // ticked on the work-mode page, the Internet not
    } Walks[] = {
        {TRoute::File, 0, false},
        {TRoute::File, 1, true},
        {TRoute::Pages, 0, false},
        {TRoute::PagesSameFN, 1, true},
        // An autonomous register needs no ИНН ОФД.
        {TRoute::File, 0, false, {{"автономный режим", "1"}, {"ИНН ОФД", ""}}},
        {TRoute::Pages, 0, false, {}, true},
        // Without a cashier's ИНН no tag 1203 is sent.
        {TRoute::File, 0, false, {{"Кассир (ИНН)", ""}}},
    };
    for (const auto &W : Walks) {
        TearDown();
        SetUp();
        if (W.Registered)
            RegisterBefore();
        if (W.Autonomous)
            OnWorkModePage = [this] {
                Control<QCheckBox>("chkWorkMode1")->setChecked(true);
                Control<QCheckBox>("chkWorkMode5")->setChecked(false);
            };
        TRefusal Row{"valid", 0, W.Route, W.Item, nullptr, W.File};
        WalkToConfirmation(Row);
        Next();
        EXPECT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
        OnWorkModePage = nullptr;
    }
}

// The parameter file's taxpayer numbers that the register checks are checked when the file is
// opened: the wizard stays on the file page with a message naming the attribute, and nothing
// has been written to the register.
TEST_F(TRefusalRoutes, TheParameterFileIsCheckedWhenItIsOpened)
{
    const QString OFD =
        QStringLiteral("Поле \"ИНН ОФД\" должно содержать ИНН организации: 10 цифр с верным контрольным числом");
    const QString Cashier = QStringLiteral("Поле \"Кассир (ИНН)\" должно содержать ИНН физического лица: 12 цифр с "
                                           "верными контрольными числами");
    const struct
    {
        const char *What;
        QList<std::pair<QString, QString>> File;
        QString Error;
    } Cases[] = {
        {"ИНН ОФД with a wrong check digit", {{"ИНН ОФД", "7704211202"}}, OFD},
        {"ИНН ОФД of a person", {{"ИНН ОФД", "500100732259"}}, OFD},
        {"no ИНН ОФД outside autonomous mode", {{"ИНН ОФД", ""}}, OFD},
        {"an autonomous register with a wrong ИНН ОФД", {{"автономный режим", "1"}, {"ИНН ОФД", "7704211202"}}, OFD},
        {"cashier's ИНН with a wrong check digit", {{"Кассир (ИНН)", "500100732258"}}, Cashier},
        {"cashier's ИНН of an organisation", {{"Кассир (ИНН)", "7704211201"}}, Cashier},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.What);
        TearDown();
        SetUp();
        WalkToTheData(TRefusal{Case.What, 0, TRoute::File});
        if (HasFatalFailure())
            return;
        TakeErrors();
        const qsizetype LogStart = VirtualBench().LogEntries().size();
        OpenParamFile(Case.File);
        EXPECT_EQ(TakeErrors(), QStringList{ErrorBoxText(Case.Error)});
        EXPECT_EQ(Shown(), "TfmOpenRegParamsQ9");
        const QList<TVirtualLogEntry> Log = VirtualBench().LogEntries();
        for (qsizetype I = LogStart; I < Log.size(); ++I)
            EXPECT_NE(Log[I].Method, QStringLiteral("WriteTable")) << Log[I].Text().toStdString();
        EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).LastDocument, 0);
    }
}
