// Registrations in ФФД 1.2 walked through the real main window: a register of a model that
// reports ФФД 1.1 and 1.2 in the place of the bench's TCP register.
#include "RouteHarness.h"

#include "registration/RegReport.h"

#include <QDialog>
#include <QScrollArea>
#include <QTimer>

namespace {
// The tags of the format the registration report carries.
constexpr int TagChangeReasons = 1205;
constexpr int TagFFDVersion = 1209;
constexpr int TagUsageConditions = 1290;

// A line of the result page: the label, blanks and the value at the right edge of 48 characters.
QString Right(const QString &ALabel, const QString &AValue)
{
    return ALabel + QString(qMax(1, 48 - int(ALabel.size() + AValue.size())), u' ') + AValue;
}

uint32_t Bits(std::initializer_list<int> ABits)
{
    uint32_t Value = 0;
    for (int Bit : ABits)
        Value |= uint32_t(1) << Bit;
    return Value;
}
} // namespace

class TFFD12Routes : public TRouteTest
{
protected:
    void SetUp() override
    {
        TRouteTest::SetUp();
        VirtualBench().SetCurrentDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        TVirtualRegister R = MakeVirtualRegister(TcpRegister, VirtualModelFFD12);
        R.Serial = QStringLiteral("0123456789");
        R.FN.Serial = QStringLiteral("9999078900012345");
        R.TcpAddress = QStringLiteral("127.0.0.1");
        R.TcpPort = 7778;
        VirtualBench().AddRegister(R);
    }

    static int Fiscal() { return VirtualBench().Register(TcpRegister).RealTable(18); }
    static TVirtualDocument LastDocument()
    {
        const TVirtualFiscalStorage FN = VirtualBench().FiscalStorage(TcpRegister);
        return FN.Documents.isEmpty() ? TVirtualDocument() : FN.Documents.last();
    }
    QCheckBox *Box(const char *AName) const
    {
        auto *Found = Control<QCheckBox>(AName);
        EXPECT_NE(Found, nullptr) << AName;
        return Found;
    }

    // The data pages with ФФД 1.2 chosen, to the tax-system and work-mode page; on the way
    // the ФФД page lists every version this register reports.
    void FillIn12(bool ATypeINN)
    {
        FillToWorkMode(ATypeINN, 4);
        if (HasFatalFailure())
            return;
        auto *List = Window->findChild<QComboBox *>(QStringLiteral("cbbFFD"));
        QStringList Items;
        for (int I = 0; I < List->count(); ++I)
            Items.append(List->itemText(I));
        EXPECT_EQ(Items,
                  (QStringList{"0.  ФФД 1.0 beta", "1.  ФФД 1.0 New ", "2.  ФФД 1.05", "3.  ФФД 1.1", "4.  ФФД 1.2"}));
        EXPECT_EQ(Controller().RegParams.FFD, 4);
        EXPECT_TRUE(Control<QScrollArea>("scrFFD12")->isVisible());
    }

    // The result page's report down to the ФФД version, and the ОФД lines that follow it (the
    // reasons of a re-registration come between).
    QStringList ReportHead(const TVirtualDocument &ADoc) const
    {
        return {
            QStringLiteral("              ОТЧЕТ О РЕГИСТРАЦИИ"),
            Right(QStringLiteral("Дата, Время:"), ReportDateTimeText(ADoc.DateTime)),
            Right(QStringLiteral("Номер ФД:"), QString::number(ADoc.Number)),
            Right(QStringLiteral("ФПД:"), ADoc.FiscalSign),
            Right(QStringLiteral("РНМ ККТ:"), RNM),
            Right(QStringLiteral("ЗН ККТ:"), QStringLiteral("0123456789")),
            Right(QStringLiteral("ЗН ФН:"), QStringLiteral("9999078900012345")),
            Right(QStringLiteral("Пользователь:"), QStringLiteral("ООО \"Ромашка\"")),
            Right(QStringLiteral("ИНН пользователя:"), QStringLiteral("7707083893")),
            Right(QStringLiteral("Кассир:"), QStringLiteral("Иванов И.И.")),
            Right(QStringLiteral("Адрес расчета:"), QStringLiteral("г. Москва, ул. Ленина, д. 1")),
            Right(QStringLiteral("Место расчета:"), QStringLiteral("Магазин")),
            Right(QStringLiteral("E-mail отправит.:"), QStringLiteral("kassa@example.ru")),
            Right(QStringLiteral("Сайт налог. органа:"), QStringLiteral("www.nalog.gov.ru")),
            Right(QStringLiteral("Версия ФФД:"), QStringLiteral("ФФД 1.2")),
        };
    }
    static QStringList ReportOFD()
    {
        return {
            Right(QStringLiteral("Имя ОФД:"), QStringLiteral("ООО \"Оператор\"")),
            Right(QStringLiteral("ИНН ОФД:"), QStringLiteral("7704211201")),
            Right(QStringLiteral("Сайт ОФД:"), QStringLiteral("www.ofd.example.ru")),
            QStringLiteral("Системы налогообложения"),
            QStringLiteral(" [УСН доход]"),
        };
    }

    // The report shown, saved and (with APrint) printed is AExpected, byte for byte.
    void ExpectReport(const QStringList &AExpected, bool APrint)
    {
        EXPECT_EQ(MemoLines(), AExpected);
        const QString Saved = Dir.filePath(QStringLiteral("Fiscalization.txt"));
        Dialogs.QueueFileName(Saved);
        Click("btnSave");
        EXPECT_EQ(FileBytes(Saved), Cp1251Lines(AExpected));
        if (APrint) {
            Click("btnPrintReceipt");
            const QStringList Tape = VirtualBench().Tape(TcpRegister);
            ASSERT_GE(Tape.size(), AExpected.size() + 9); // 8 feeds and the cut after it
            EXPECT_EQ(Tape.mid(Tape.size() - AExpected.size() - 9, AExpected.size()), AExpected);
        }
        EXPECT_TRUE(TakeErrors().isEmpty());
    }

    // Registered before in ФФД 1.05 by the harness, with excise goods kept by the register, as
    // an earlier run of the wizard on this register would have left it.
    static void RegisterIn105()
    {
        VirtualBench().SetTableValue(TcpRegister, Fiscal(), 1, 17, qint64(Bits({6})));
        RegisterBefore();
        ASSERT_EQ(LastDocument().Tags.value(TagFFDVersion).toInt(), 2);
    }
};

TEST_F(TFFD12Routes, FirstRegistrationWithMarkedGoodsToTheFinalPage)
{
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Next();
    FillIn12(true); // a new register of this model comes with ФФД 1.2

    // A first registration: the conditions of use, no reasons, no reason list.
    EXPECT_TRUE(Control<QLabel>("lblUsageConditions")->isVisible());
    EXPECT_FALSE(Control<QLabel>("lblChangeReasons")->isVisible());
    EXPECT_FALSE(Control<QComboBox>("cbReasonCode")->isVisible());
    EXPECT_EQ(Box("chkCondition8")->text(), "Маркированные товары");
    for (const char *Name : {"chkCondition1", "chkCondition6", "chkCondition8", "chkCondition10", "chkCondition11",
                             "chkCondition12", "chkCondition13"})
        EXPECT_FALSE(Box(Name)->isChecked()) << Name;
    Box("chkCondition8")->setChecked(true); // marked goods
    Box("chkCondition6")->setChecked(true); // excise goods
    Box("chkWorkMode3")->setChecked(true);  // services: the register adds it to tag 1290
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    const QStringList Preview = MemoLines();
    EXPECT_TRUE(Preview.contains(QStringLiteral(" [Маркированные товары]")));
    EXPECT_TRUE(Preview.contains(QStringLiteral("Версия ФФД:") + QString(13, u' ') + QStringLiteral(": ФФД 1.2")));
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    // What the register recorded.
    const TVirtualDocument Doc = LastDocument();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::Registration);
    EXPECT_EQ(Doc.ReportType, 0);
    EXPECT_EQ(Doc.WorkMode, 8);
    EXPECT_EQ(Doc.Tags.value(TagFFDVersion).toInt(), 4);
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), qint64(Bits({6, 8, 9})));
    EXPECT_FALSE(Doc.Tags.contains(TagChangeReasons));
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, Fiscal(), 1, 17).toLongLong(), qint64(Bits({6, 8})));
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, 17, 1, 17).toInt(), 4);
    EXPECT_TRUE(VirtualBench()
                    .Log(TcpRegister)
                    .contains(QStringLiteral("WriteTable T=%1 R=1 F=17 I=%2").arg(Fiscal()).arg(Bits({6, 8}))));

    // The report as shown, printed and saved.
    ExpectReport(ReportHead(Doc) + ReportOFD()
                     + QStringList{
                         QStringLiteral("Режим работы"),
                         QStringLiteral(" [Примен. в сф. услуг]"),
                         QStringLiteral("Признак агента"),
                         QStringLiteral(" Нет"),
                         QStringLiteral("Условия применения"),
                         QStringLiteral(" [Подакцизные товары]"),
                         QStringLiteral(" [Маркированные товары]"),
                     },
                 true);

    Next();
    LinkSetUpToTheEnd();
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// The conditions the current order adds (vending machine, catering, wholesale trade), ticked
// with the mouse on the work-mode page, reach the preview, the report, the receipt and the
// storage's tag 1290.
TEST_F(TFFD12Routes, TheLaterConditionsOfUseFromThePageToTheStorage)
{
    ConnectOverTcp();
    Choose("listBox", 0);
    Next();
    ASSERT_EQ(Shown(), "TfmEnterSerial");
    Next();
    FillIn12(true);
    const std::pair<const char *, const char *> Later[] = {{"chkCondition14", "Торговый автомат"},
                                                           {"chkCondition15", "Общественное питание"},
                                                           {"chkCondition16", "Оптовая торговля"}};
    for (const auto &[Name, Caption] : Later) {
        QCheckBox *Check = Box(Name);
        ASSERT_NE(Check, nullptr);
        EXPECT_EQ(Check->text(), QString::fromUtf8(Caption));
        EXPECT_FALSE(Check->isChecked());
        Control<QScrollArea>("scrFFD12")->ensureWidgetVisible(Check);
        QTest::mouseClick(Check, Qt::LeftButton);
        EXPECT_TRUE(Check->isChecked()) << Name;
    }
    Box("chkWorkMode5")->setChecked(true); // the Internet: the register adds bit 5 itself
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    const QStringList Lines = {QStringLiteral("Условия применения"), QStringLiteral(" [Торговый автомат]"),
                               QStringLiteral(" [Общественное питание]"), QStringLiteral(" [Оптовая торговля]")};
    const QStringList Preview = MemoLines();
    const qsizetype At = Preview.indexOf(Lines[0]);
    ASSERT_GE(At, 0);
    EXPECT_EQ(Preview.mid(At, Lines.size()), Lines);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    const TVirtualDocument Doc = LastDocument();
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), qint64(Bits({5, 14, 15, 16}))); // 5: the Internet
    EXPECT_EQ(VirtualBench().TableValue(TcpRegister, Fiscal(), 1, 17).toLongLong(), qint64(Bits({14, 15, 16})));
    ExpectReport(ReportHead(Doc) + ReportOFD()
                     + QStringList{QStringLiteral("Режим работы"), QStringLiteral(" Примен. в Интернет"),
                                   QStringLiteral("Признак агента"), QStringLiteral(" Нет")}
                     + Lines,
                 true);
}

TEST_F(TFFD12Routes, ReregistrationFrom105To12WithTheReasonsAsCheckBoxes)
{
    RegisterIn105();
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    FillIn12(false);

    // A re-registration: the reasons as check boxes in place of the reason list; the storage
    // is kept, so "Замена ФН" is not for the user to choose.
    EXPECT_FALSE(Control<QComboBox>("cbReasonCode")->isVisible());
    EXPECT_TRUE(Control<QLabel>("lblChangeReasons")->isVisible());
    EXPECT_EQ(Box("chkReason0")->text(), "Замена ФН");
    EXPECT_FALSE(Box("chkReason0")->isChecked());
    EXPECT_FALSE(Box("chkReason0")->isEnabled());
    EXPECT_EQ(Box("chkReason21")->text(), "Изменение версии ФФД");
    EXPECT_EQ(Box("chkReason3")->toolTip(), "Изменение адреса и (или) места установки (применения) ККТ");
    // The register's conditions of use are offered again.
    EXPECT_TRUE(Box("chkCondition6")->isChecked());

    // Without a reason the page does not go on.
    Next();
    EXPECT_EQ(Shown(), "TfmWorkMode");
    EXPECT_EQ(TakeErrors(), QStringList{"Внимание!\r\nВыберите причину изменения сведений о ККТ."});

    Box("chkReason1")->setChecked(true);  // another ОФД
    Box("chkReason21")->setChecked(true); // 1.05 to 1.2
    Box("chkCondition11")->setChecked(true);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    const TVirtualDocument Doc = LastDocument();
    EXPECT_EQ(Doc.Kind, TVirtualDocument::Reregistration);
    EXPECT_EQ(Doc.ReportType, 2);
    EXPECT_EQ(Doc.Tags.value(TagChangeReasons).toLongLong(), qint64(Bits({1, 21})));
    EXPECT_EQ(Doc.Tags.value(TagFFDVersion).toInt(), 4);
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), qint64(Bits({6, 11})));
    EXPECT_TRUE(
        VirtualBench().Log(TcpRegister).contains(QStringLiteral("FNSendTag Tag=1205 Type=5 I=%1").arg(Bits({1, 21}))));

    ExpectReport(ReportHead(Doc)
                     + QStringList{QStringLiteral("Причины перерегистр.:"), QStringLiteral(" [Замена ОФД]"),
                                   QStringLiteral(" [Изменение версии ФФД]")}
                     + ReportOFD()
                     + QStringList{
                         // The modes and the agent kind of the earlier registration, as preset.
                         QStringLiteral("Режим работы"),
                         QStringLiteral(" [Автоматический режим]"),
                         Right(QStringLiteral(" Номер автомата"), SampleRegParams().AutomatNumber),
                         QStringLiteral("Признак агента"),
                         QStringLiteral(" [Плат. агент]"),
                         QStringLiteral("Условия применения"),
                         QStringLiteral(" [Подакцизные товары]"),
                         QStringLiteral(" [Лотереи]"),
                     },
                 false);
    Next();
    EXPECT_EQ(Shown(), "TfmSelectNetType");
}

TEST_F(TFFD12Routes, TheRegisterRefusesAChangeOfTheFormatWithoutItsReason)
{
    RegisterIn105();
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    FillIn12(false);
    Box("chkReason1")->setChecked(true);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore");
    const TVirtualFiscalStorage Before = VirtualBench().FiscalStorage(TcpRegister);
    Next();
    EXPECT_EQ(Shown(), "TfmFiscalizationBefore");
    EXPECT_EQ(TakeErrors(), QStringList{"Ошибка 127, Не указана причина «Изменение версии ФФД»."});
    const TVirtualFiscalStorage After = VirtualBench().FiscalStorage(TcpRegister);
    EXPECT_EQ(After.Documents.size(), Before.Documents.size());
    EXPECT_EQ(After.State, TFNState::Registered);
    EXPECT_FALSE(After.ReportOpen);

    // Back to the page, the reason added: the same registration goes through.
    Click("btnPrev");
    ASSERT_EQ(Shown(), "TfmWorkMode");
    EXPECT_TRUE(Box("chkReason1")->isChecked());
    Box("chkReason21")->setChecked(true);
    Next();
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    EXPECT_EQ(LastDocument().Tags.value(TagChangeReasons).toLongLong(), qint64(Bits({1, 21})));
}

TEST_F(TFFD12Routes, ReregistrationWithANewStorageHasItsReasonTicked)
{
    RegisterIn105();
    VirtualBench().ReplaceFiscalStorage(TcpRegister);
    ConnectOverTcp();
    Choose("listBox", 2);
    Next();
    FillIn12(true);
    EXPECT_TRUE(Box("chkReason0")->isChecked());
    EXPECT_FALSE(Box("chkReason0")->isEnabled());
    EXPECT_FALSE(Control<QComboBox>("cbReasonCode")->isVisible());
    SaveShot(*Window, QStringLiteral("WorkModeFFD12NewFN"));
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();
    const TVirtualDocument Doc = LastDocument();
    EXPECT_EQ(Doc.ReportType, 1);
    EXPECT_EQ(Doc.Tags.value(TagChangeReasons).toLongLong(), qint64(Bits({0})));
    EXPECT_TRUE(MemoLines().contains(QStringLiteral(" [Замена ФН]")));
}

TEST_F(TFFD12Routes, FileExchangeReregistrationIn12)
{
    RegisterIn105();
    Controller().Q9Mode = true;
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    ASSERT_EQ(Shown(), "TfmKKTParamsQ9");
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("kkt.txt")));
    Next();
    ASSERT_EQ(Shown(), "TfmOpenRegParamsQ9") << TakeErrors().join(u'|').toStdString();

    QStringList Lines = {
        QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
        QStringLiteral("Адрес: г. Москва, ул. Ленина, д. 1"),
        QStringLiteral("ИНН пользователя: 7707083893"),
        QStringLiteral("рег. номер ККТ: ") + RNM,
        QStringLiteral("Кассир (ИНН): "),
        QStringLiteral("Кассир (Должность): Кассир"),
        QStringLiteral("Кассир (ФИО): Иванов И.И."),
        QStringLiteral("системы налогообложения: 1"),
        QStringLiteral("Признак банковского агента: 0"),
        QStringLiteral("Признак банковского субагента: 0"),
        QStringLiteral("признак платежного агента: 0"),
        QStringLiteral("автономный режим: 0"),
        QStringLiteral("признак АС БСО: 0"),
        QStringLiteral("признак шифрования: 0"),
        QStringLiteral("автоматический режим: 0"),
        QStringLiteral("признак услуги: 0"),
        QStringLiteral("признак расчетов в интернете: 0"),
        QStringLiteral("Номер автомата: "),
        QStringLiteral("место расчетов: Магазин"),
        QStringLiteral("наименование ОФД: ООО \"Оператор\""),
        QStringLiteral("ИНН ОФД: 7704211201"),
        QStringLiteral("Сервер ОФД: ofd.example.ru"),
        QStringLiteral("Порт: 7777"),
        QStringLiteral("Версия ФФД: 4"),
        QStringLiteral("Электронный адрес отправителя: kassa@example.ru"),
        QStringLiteral("Адрес сайта ФНС: www.nalog.gov.ru"),
        QStringLiteral("признак торговли маркированными товарами: 1"),
    };
    // Without its reasons a file for a re-registration in 1.2 is refused before anything is sent.
    const QString ParamFile = Dir.filePath(QStringLiteral("params.txt"));
    QFile File(ParamFile);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Cp1251Lines(Lines));
    File.close();
    Dialogs.QueueFileName(ParamFile);
    Next();
    EXPECT_EQ(Shown(), "TfmOpenRegParamsQ9");
    EXPECT_EQ(TakeErrors(), QStringList{"Не найден параметр \"коды причин изменения сведений о ККТ\""});

    Lines.append(QStringLiteral("коды причин изменения сведений о ККТ: 21, 3"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Cp1251Lines(Lines));
    File.close();
    Dialogs.QueueFileName(ParamFile);
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationBefore") << TakeErrors().join(u'|').toStdString();
    Next();
    ASSERT_EQ(Shown(), "TfmFiscalizationInfo") << TakeErrors().join(u'|').toStdString();

    const TVirtualDocument Doc = LastDocument();
    EXPECT_EQ(Doc.ReportType, 2);
    EXPECT_EQ(Doc.Tags.value(TagChangeReasons).toLongLong(), qint64(Bits({3, 21})));
    EXPECT_EQ(Doc.Tags.value(TagUsageConditions).toLongLong(), qint64(Bits({8})));
    const QString ReportFile = Dir.filePath(QStringLiteral("report.txt"));
    Dialogs.QueueFileName(ReportFile);
    Click("btnSaveQ9");
    EXPECT_EQ(FileBytes(ReportFile),
              Cp1251Lines({
                  QStringLiteral("Отчёт о регистрации"),
                  QString(36, u'='),
                  QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
                  QStringLiteral("адрес: г. Москва, ул. Ленина, д. 1"),
                  QStringLiteral("ИНН пользователя: 7707083893"),
                  QStringLiteral("рег. номер ККТ: ") + RNM,
                  QStringLiteral("зав. номер ККТ: 0123456789"),
                  QStringLiteral("системы налогообложения:"),
                  QStringLiteral("  - Упрощенная доход"),
                  QStringLiteral("Тип документа: 2"),
                  QStringLiteral("автономный режим: 0"),
                  QStringLiteral("признак услуги: 0"),
                  QStringLiteral("признак шифрования: 0"),
                  QStringLiteral("признак расчетов в интернете: 0"),
                  QStringLiteral("автоматический режим: 0"),
                  QStringLiteral("ИНН ОФД: 7704211201"),
                  QStringLiteral("признак платежного агента: 00000000"),
                  QStringLiteral("признак установки принтера в автомате: 0"),
                  QStringLiteral("признак АС БСО: 0"),
                  QStringLiteral("место расчетов: Магазин"),
                  QStringLiteral("адрес сайта ФНС: www.nalog.gov.ru"),
                  QStringLiteral("адрес электронной почты отправителя чека: kassa@example.ru"),
                  QStringLiteral("наименование ОФД: ООО \"Оператор\""),
                  QStringLiteral("версия ККТ: 001"),
                  QStringLiteral("версия ФФД ККТ: 4"),
                  QStringLiteral("версия ФФД: 4"),
                  QStringLiteral("зав. номер ФН: 9999078900012345"),
                  QStringLiteral("дата, время: ") + Doc.DateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")),
                  QStringLiteral("порядковый номер ФД: ") + QString::number(Doc.Number),
                  QStringLiteral("ФП документа: ") + Doc.FiscalSign,
                  QStringLiteral("кассир: Кассир Иванов И.И."),
                  QStringLiteral("признак торговли подакцизными товарами: 0"),
                  QStringLiteral("признак торговли маркированными товарами: 1"),
                  QStringLiteral("признак проведения азартных игр: 0"),
                  QStringLiteral("признак проведения лотереи: 0"),
                  QStringLiteral("признак ломбардной деятельности: 0"),
                  QStringLiteral("признак страховой деятельности: 0"),
                  QStringLiteral("коды причин изменения сведений о ККТ: 3, 21"),
              }));
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// The band of the conditions and the reasons with the keyboard: Tab stops only on its check
// boxes (the area around them shows no focus), and each box reached is shown whole.
TEST_F(TFFD12Routes, TabThroughTheBandStopsOnBoxesShownWhole)
{
    RegisterIn105();
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    FillIn12(false);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    auto *Band = Control<QScrollArea>("scrFFD12");
    Control<QWidget>("chkTax0")->setFocus();
    int BandBoxes = 0;
    for (int I = 0; I < 80; ++I) {
        QWidget *Focus = QApplication::focusWidget();
        ASSERT_NE(Focus, nullptr);
        if (Focus->objectName() == QLatin1String("btnNext"))
            break;
        EXPECT_NE(Focus, Band);
        EXPECT_NE(Focus, Band->viewport());
        if (Band->widget()->isAncestorOf(Focus)) {
            ++BandBoxes;
            EXPECT_TRUE(qobject_cast<QAbstractButton *>(Focus)) << Focus->objectName().toStdString();
            const QRect Shown(Focus->mapTo(Band->viewport(), QPoint(0, 0)), Focus->size());
            // A box no taller than the band (the two longest reasons are taller).
            if (Shown.height() <= Band->viewport()->height()) {
                EXPECT_TRUE(Band->viewport()->rect().contains(Shown))
                    << Focus->objectName().toStdString() << " " << Shown.y() << "+" << Shown.height();
            }
        }
        QTest::keyClick(Focus, Qt::Key_Tab);
    }
    // Every condition and every reason that can be chosen.
    EXPECT_GE(BandBoxes, 20);
}

// Every reason readable in full: the window of all reasons shows each one whole, several at
// once, and its ticks come back to the page; the keyboard works there as on the page.
TEST_F(TFFD12Routes, AllReasonsInFullInAWindowOfTheirOwn)
{
    RegisterIn105();
    ConnectOverTcp();
    Choose("listBox", 1);
    Next();
    FillIn12(false);
    Box("chkReason1")->setChecked(true);
    TPersonAtModal Person([&](QWidget *AModal) {
        auto *Dialog = qobject_cast<QDialog *>(AModal);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), "Причины изменения сведений о ККТ");
        auto *Scroll = Dialog->findChild<QScrollArea *>(QStringLiteral("scrAllReasons"));
        ASSERT_NE(Scroll, nullptr);
        int WholeAtOnce = 0;
        for (const TChangeReasonInfo &Info : ChangeReasonBits) {
            auto *Full = Dialog->findChild<QCheckBox *>(QStringLiteral("chkFullReason%1").arg(Info.Bit));
            ASSERT_NE(Full, nullptr) << Info.Bit;
            // The whole text, broken between words only.
            EXPECT_EQ(Full->text().replace(u'\n', u' '), Info.Text.toString());
            EXPECT_LE(Full->height(), Scroll->viewport()->height()) << Info.Bit;
            const QRect At(Full->mapTo(Scroll->viewport(), QPoint(0, 0)), Full->size());
            if (Scroll->viewport()->rect().contains(At))
                ++WholeAtOnce;
        }
        EXPECT_GE(WholeAtOnce, 5);
        EXPECT_TRUE(Dialog->findChild<QCheckBox *>(QStringLiteral("chkFullReason1"))->isChecked());
        EXPECT_FALSE(Dialog->findChild<QCheckBox *>(QStringLiteral("chkFullReason0"))->isEnabled());
        auto *Longest = Dialog->findChild<QCheckBox *>(QStringLiteral("chkFullReason19"));
        Longest->setFocus();
        QTest::keyClick(Longest, Qt::Key_Space);
        EXPECT_TRUE(Longest->isChecked());
        QTest::keyClick(Longest, Qt::Key_Return);
    });
    Click("btnAllReasons");
    ASSERT_TRUE(Person.Seen());
    EXPECT_TRUE(Box("chkReason19")->isChecked());
    EXPECT_TRUE(Box("chkReason1")->isChecked());
    EXPECT_FALSE(Box("chkReason20")->isChecked());
}
