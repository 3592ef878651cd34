// Every route of the wizard, each with a fresh window and a fresh bench, walked through the real
// main window against the virtual register.
#include "RouteHarness.h"

#include "pages/fmuCloseFN.h"

namespace {
// The register on COM3 of the default bench: new, no serial number, unregistered.
const QString ComRegister = QStringLiteral("kkt1");

QString DocDateTime(const QDateTime &ADateTime)
{
    return ADateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A parameter file as the other system prepares it (Windows-1251, CR LF).
void WriteParamFile(const QString &AFileName, bool AWithReason)
{
    QStringList Lines = {
        QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
        QStringLiteral("Адрес: г. Москва, ул. Ленина, д. 1"),
        QStringLiteral("ИНН пользователя: 7707083893"),
        QStringLiteral("рег. номер ККТ: ") + TcpRegisterRNM(),
        QStringLiteral("Кассир (ИНН): 500100732259"),
        QStringLiteral("Кассир (Должность): Старший кассир"),
        QStringLiteral("Кассир (ФИО): Иванов Иван Иванович"),
        QStringLiteral("системы налогообложения: 1"),
        QStringLiteral("Признак банковского агента: 0"),
        QStringLiteral("Признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 1"),
        QStringLiteral("автономный режим: 0"),
        QStringLiteral("признак АС БСО: 0"),
        QStringLiteral("признак шифрования: 1"),
        QStringLiteral("автоматический режим: 0"),
        QStringLiteral("признак услуги: 0"),
        QStringLiteral("признак расчетов в интернете: 0"),
        QStringLiteral("Номер автомата: "),
        QStringLiteral("место расчетов: Торговый зал"),
        QStringLiteral("наименование ОФД: ООО \"Оператор\""),
        QStringLiteral("ИНН ОФД: 7704211201"),
        QStringLiteral("Сервер ОФД: ofd.example.ru"),
        QStringLiteral("Порт: 7777"),
        QStringLiteral("Версия ФФД: 2"),
        QStringLiteral("Электронный адрес отправителя: kassa@example.ru"),
        QStringLiteral("Адрес сайта ФНС: www.nalog.gov.ru"),
    };
    if (AWithReason)
        Lines.append(QStringLiteral("Код причины перерегистрации: 3"));
    QFile File(AFileName);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Cp1251Lines(Lines));
}
} // namespace

class TAllRoutes : public TRouteTest
{
protected:
    void SetUp() override
    {
        TRouteTest::SetUp();
        VirtualBench().SetCurrentDateTime(QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9)));
    }

    // Work type, device-parameter file, parameter file, registration and its report file, in
    // the file-exchange mode. AItem is the work type.
    void FileExchangeRegistration(int AItem)
    {
        Controller().Q9Mode = true;
        ConnectOverTcp();
        Choose("listBox", AItem);
        Next();
        if (AItem == 0) {
            ASSERT_EQ(Shown(), "TfmEnterSerial");
            Next();
        }
        ASSERT_EQ(Shown(), "TfmKKTParamsQ9");
        Type("edtFactoryCode", QStringLiteral("F-01"));
        Type("edtAutomatNumber", QStringLiteral("A7"));
        const QString KKTFile = Dir.filePath(QStringLiteral("kkt.txt"));
        Dialogs.QueueFileName(KKTFile);
        Next();
        ASSERT_EQ(Shown(), "TfmOpenRegParamsQ9") << TakeErrors().join(u'|').toStdString();
        const TVirtualFiscalStorage FNBefore = VirtualBench().FiscalStorage(TcpRegister);
        EXPECT_EQ(
            FileBytes(KKTFile),
            Cp1251Lines({QStringLiteral("Параметры ФР"), QString(36, u'='), QStringLiteral("Код завода: F-01"),
                         QStringLiteral("зав. номер ККТ: 0123456789"),
                         QStringLiteral("Модель ККТ: ") + VirtualBench().Register(TcpRegister).Description,
                         QStringLiteral("зав. номер ФН: ") + FNBefore.Serial,
                         QStringLiteral("Модель ФН: ") + FNBefore.Version, QStringLiteral("Номер автомата: A7")}));

        const QString ParamFile = Dir.filePath(QStringLiteral("params.txt"));
        WriteParamFile(ParamFile, AItem == 1);
        Dialogs.QueueFileName(ParamFile);
        Next();
        ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
        Next();
        ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
        ASSERT_TRUE(Control<QAbstractButton>("btnSaveQ9")->isVisible());

        const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
        const TVirtualDocument &Doc = FN.Documents.last();
        EXPECT_EQ(Doc.ReportType, AItem == 0 ? 0 : AItem == 2 ? 1 : 2);
        EXPECT_EQ(Doc.Tags.value(1203).toString(), "500100732259");
        const QString ReportFile = Dir.filePath(QStringLiteral("report.txt"));
        Dialogs.QueueFileName(ReportFile);
        Click("btnSaveQ9");
        EXPECT_EQ(Dialogs.FileRequests().last().DefaultName,
                  QStringLiteral("Отчет о регистрации 78_0123456789_") + Doc.DateTime.toString("yyMMdd_hhmm") + ".txt");
        EXPECT_EQ(FileBytes(ReportFile),
                  Cp1251Lines({
                      QStringLiteral("Отчёт о регистрации"),
                      QString(36, u'='),
                      QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
                      QStringLiteral("адрес: г. Москва, ул. Ленина, д. 1"),
                      QStringLiteral("ИНН пользователя: 7707083893"),
                      QStringLiteral("рег. номер ККТ: ") + TcpRegisterRNM(),
                      QStringLiteral("зав. номер ККТ: 0123456789"),
                      QStringLiteral("системы налогообложения:"),
                      QStringLiteral("  - Упрощенная доход"),
                      QStringLiteral("Тип документа: ") + (AItem == 0 ? "1" : "2"),
                      QStringLiteral("автономный режим: 0"),
                      QStringLiteral("признак услуги: 0"),
                      QStringLiteral("признак шифрования: 1"),
                      QStringLiteral("признак расчетов в интернете: 0"),
                      QStringLiteral("автоматический режим: 0"),
                      QStringLiteral("ИНН ОФД: 7704211201"),
                      QStringLiteral("признак платежного агента: 00000100"),
                      QStringLiteral("признак установки принтера в автомате: 0"),
                      QStringLiteral("признак АС БСО: 0"),
                      QStringLiteral("место расчетов: Торговый зал"),
                      QStringLiteral("адрес сайта ФНС: www.nalog.gov.ru"),
                      QStringLiteral("адрес электронной почты отправителя чека: kassa@example.ru"),
                      QStringLiteral("наименование ОФД: ООО \"Оператор\""),
                      QStringLiteral("версия ККТ: 001"),
                      QStringLiteral("версия ФФД ККТ: 2"),
                      QStringLiteral("версия ФФД: 2"),
                      QStringLiteral("зав. номер ФН: ") + FN.Serial,
                      QStringLiteral("дата, время: ") + DocDateTime(Doc.DateTime),
                      QStringLiteral("порядковый номер ФД: ") + QString::number(Doc.Number),
                      QStringLiteral("ФП документа: ") + Doc.FiscalSign,
                      QStringLiteral("кассир: Старший кассир Иванов Иван Иванович"),
                  }));
        EXPECT_TRUE(TakeErrors().isEmpty());
        Next();
        EXPECT_EQ(Shown(), "TfmSelectWorkType"); // whatever the register's ОФД table says
    }
};

TEST_F(TAllRoutes, NewRegisterFoundByTheDeviceSearchOverCom)
{
    PressEnter();
    ASSERT_EQ(Shown(), "TfmSelectPortType");
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmSearchDevice");
    ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
    Next();
    ASSERT_EQ(Shown(), "TfmSelectWorkType");
    EXPECT_EQ(Driver->ComNumber(), 3);
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    ASSERT_TRUE(Control<QLineEdit>("edtSerial")->isEnabled());
    Type("edtSerial", QStringLiteral("0012345678"));
    Next();
    EXPECT_EQ(Dialogs.PlainMessages(), QStringList({"Заводской номер успешно введен!\r\nПерезагрузите устройство"}));
    // Restarted in the bench window while the box was up, as the box asks.
    EXPECT_EQ(StatesBeforeRestart, QStringList{"ждет перезагрузки: новый заводской номер"});
    EXPECT_EQ(VirtualBench().Register(ComRegister).Serial, "0012345678");
    RNM = ValidRNM(QStringLiteral("1"), ValidINN, QStringLiteral("0012345678"));
    FillRegistrationData(false);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    EXPECT_EQ(VirtualBench().FiscalStorage(ComRegister).State, TFNState::Registered);
    EXPECT_EQ(Controller().RegParams.KKTSerial, "0012345678");
    const TVirtualRegister R = VirtualBench().Register(ComRegister);
    EXPECT_EQ(VirtualBench().TableValue(ComRegister, R.RealTable(18), 1, 9).toString(), "г. Москва, ул. Ленина, д. 1");
    EXPECT_EQ(VirtualBench().TableValue(ComRegister, R.RealTable(19), 1, 1).toString(), "ofd.example.ru");
    Click("btnPrintReceipt");
    EXPECT_EQ(VirtualBench().Tape(ComRegister).mid(VirtualBench().Tape(ComRegister).size() - 9, 8),
              QStringList(8, QString()));
    Next();
    LinkSetUpToTheEnd();
    EXPECT_TRUE(TakeErrors().isEmpty());
    // The Ethernet settings are what the link check used.
    EXPECT_EQ(VirtualBench().TableValue(ComRegister, 21, 1, 3).toInt(), 1);
    EXPECT_EQ(VirtualBench().TableValue(ComRegister, 16, 1, 1).toInt(), 0);
}

TEST_F(TAllRoutes, FileExchangeModeNewRegister)
{
    FileExchangeRegistration(0);
}

TEST_F(TAllRoutes, FileExchangeModeReregistrationWithTheSameFiscalStorage)
{
    RegisterBefore();
    FileExchangeRegistration(1);
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).Documents.last().ReasonCode, 3);
}

TEST_F(TAllRoutes, FileExchangeModeReregistrationWithANewFiscalStorage)
{
    RegisterBefore();
    VirtualBench().ReplaceFiscalStorage(TcpRegister);
    FileExchangeRegistration(2);
}

TEST_F(TAllRoutes, ArchiveClosingRefusedWhileMessagesAreUnsentThenDone)
{
    RegisterBefore();
    VirtualBench().SetUnsent(TcpRegister, 3);
    Controller().Q9Mode = true;
    ConnectOverTcp();
    Choose("listBox", 3);
    Next();
    ASSERT_EQ(Shown(), "TfmCheckStatusBeforeCloseFN");
    EXPECT_FALSE(Enabled("btnNext"));
    EXPECT_EQ(Control<QLabel>("lblOFDStatus")->text(),
              "Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\r\nЗакрытие архива ФН невозможно.\r\n"
              "Первый неотправленный документ: "
                  + VirtualBench().FiscalStorage(TcpRegister).FirstUnsent.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    VirtualBench().SetUnsent(TcpRegister, 0);
    Click("btnUpdataState");
    ASSERT_TRUE(Enabled("btnNext"));
    Next();
    ASSERT_EQ(Shown(), "TfmCloseFN");
    EXPECT_EQ(Control<QLabel>("lblStatus")->text(), "Архив ФН успешно закрыт ");
    const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
    EXPECT_EQ(FN.State, TFNState::ArchiveClosed);
    const TVirtualDocument &Doc = FN.Documents.last();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::CloseArchive);
    // What the earlier registration recorded.
    const TRegParams Registered = SampleRegParams(TcpRegisterSerial);

    const QString File = Dir.filePath(QStringLiteral("close.txt"));
    Dialogs.QueueFileName(File);
    Click("btnSaveQ9");
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultName, QStringLiteral("Отчет о закрытии архива 78_0123456789_")
                                                             + Doc.DateTime.toString("yyMMdd_hhmm") + "_arc.txt");
    EXPECT_EQ(FileBytes(File), Cp1251Lines({
                                   QStringLiteral("Отчёт о закрытии архива"),
                                   QString(37, u'='),
                                   QStringLiteral("Тип документа: 3"),
                                   QStringLiteral("наименование пользователя: ") + Registered.User,
                                   QStringLiteral("адрес: ") + Registered.Address,
                                   QStringLiteral("место расчетов: ") + Registered.PayPlace,
                                   QStringLiteral("ИНН пользователя: ") + Registered.INN,
                                   QStringLiteral("рег. номер ККТ: ") + TcpRegisterRNM(),
                                   QStringLiteral("зав. номер ККТ: 0123456789"),
                                   QStringLiteral("версия ФФД: 2"),
                                   QStringLiteral("номер смены: ") + QString::number(FN.Shift),
                                   QStringLiteral("кассир: ") + Registered.Cashier,
                                   QStringLiteral("ИНН кассира: "),
                                   QStringLiteral("зав. номер ФН: ") + FN.Serial,
                                   QStringLiteral("дата, время: ") + DocDateTime(Doc.DateTime),
                                   QStringLiteral("порядковый номер ФД: ") + QString::number(Doc.Number),
                                   QStringLiteral("ФП документа: ") + Doc.FiscalSign,
                               }));
    Next();
    EXPECT_EQ(Shown(), "TfmSelectWorkType");
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TAllRoutes, OFDLinkSetUpWritesTheSettingsAndChecksTheLink)
{
    RegisterBefore();
    ConnectOverTcp();
    const QStringList Items = [&] {
        QStringList L;
        for (int I = 0; I < Control<QListWidget>("listBox")->count(); ++I)
            L.append(Control<QListWidget>("listBox")->item(I)->text());
        return L;
    }();
    ASSERT_EQ(Items.size(), 5);
    EXPECT_EQ(Items[4], "Настройка связи с ОФД");
    Choose("listBox", 4);
    Next();
    ASSERT_EQ(Shown(), "TfmOFDParams");
    Type("edtOFDServer", QStringLiteral("new.ofd.example.ru"));
    Type("edtOFDPort", QStringLiteral("21101"));
    Next();
    ASSERT_EQ(Shown(), "TfmSelectNetType") << TakeErrors().join(u'|').toStdString();
    const TVirtualRegister R = VirtualBench().Register(TcpRegister);
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, R.RealTable(19), 1, 1).toString(), "new.ofd.example.ru");
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, R.RealTable(19), 1, 2).toInt(), 21101);

    Choose("listBox", 2);
    Next();
    ASSERT_EQ(Shown(), "TfmRNDISParams");
    Type("ipStatic", QStringLiteral("192.168.137.111"));
    Type("ipMask", QStringLiteral("255.255.255.0"));
    Type("edtTCPPort", QStringLiteral("7779"));
    Next();
    ASSERT_EQ(Shown(), "TfmCheckRNDIS") << TakeErrors().join(u'|').toStdString();
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, 21, 1, 9).toInt(), 1);
    ASSERT_TRUE(WaitFor([&] { return Enabled("btnNext"); }));
    EXPECT_EQ(Control<QLabel>("lblStatus")->text(),
              "Связь успешно установлена: 192.168.137.111:7779\r\nНажмите \"Далее\"");
    Next();
    ASSERT_EQ(Shown(), "TfmOFDExchangeState");
    Next();
    ASSERT_EQ(Shown(), "TfmFinalMessage");
    EXPECT_EQ(VirtualBench().FiscalStorage(TcpRegister).State, TFNState::Registered); // nothing else changed
}
