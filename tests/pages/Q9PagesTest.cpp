// The pages of the exchange mode: the device-parameter file written and the parameter file
// read, against the virtual register.
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "emulator/VirtualBench.h"
#include "pages/fmuFiscalizationBefore.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOpenRegParamsQ9.h"
#include "support/FileData.h"
#include "support/PageTest.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sys/stat.h>

namespace {
// The bench's register that the walk over TCP reaches.
const QString Kkt = QStringLiteral("kkt2");
const QString KktSerial = QStringLiteral("0123456789");

// A parameter file as the other system writes it; it names serial numbers of its own, which
// the wizard must not take.
QStringList ParamLines()
{
    return {
        "наименование пользователя: ООО \"Ромашка\"",
        "Адрес: г. Москва, ул. Лесная, д. 5",
        "ИНН пользователя: 7707083893",
        "рег. номер ККТ: 0000000001029375", // kkt2's for this ИНН
        "Кассир (ИНН): 500100732259",
        "Кассир (Должность): Кассир",
        "Кассир (ФИО): Иванова И. И.",
        "системы налогообложения: 1",
        "Признак банковского агента: 0",
        "Признак банковского субагента: 0",
        "признак платежного агента: 1",
        "автономный режим: 0",
        "признак АС БСО: 0",
        "признак шифрования: 0",
        "автоматический режим: 1",
        "признак услуги: 0",
        "признак расчетов в интернете: 0",
        "Номер автомата: 15",
        "место расчетов: Магазин",
        "наименование ОФД: ОФД-Тест",
        "ИНН ОФД: 7704358518",
        "Сервер ОФД: ofd.example.ru",
        "Порт: 7777",
        "Версия ФФД: 2",
        "Электронный адрес отправителя: kkt@example.ru",
        "Адрес сайта ФНС: www.nalog.ru",
        "зав. номер ККТ: 9999999999",
        "зав. номер ФН: 8888888888888888",
    };
}

void WriteParamFile(const QString &APath, const QStringList &ALines)
{
    QFile File(APath);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("\xEF\xBB\xBF");
    File.write(ALines.join(QStringLiteral("\r\n")).toUtf8());
}

class TQ9Pages : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        VirtualBench().EditRegister(Kkt, [](TVirtualRegister &R) { R.Serial = KktSerial; });
    }

    // The work-type item AItem chosen in the exchange mode leads to the device-parameter page
    // (item 0 by the serial-number page).
    void OpenAtKKTParams(int AItem = 1)
    {
        OpenWindow();
        Controller().Q9Mode = true;
        ASSERT_TRUE(WalkToWorkType(*Window));
        Control<QListWidget>("listBox")->setCurrentRow(AItem);
        ClickNext();
        if (AItem == 0)
            ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
    }
    void OpenAtRegParams(int AItem = 1)
    {
        OpenAtKKTParams(AItem);
        Dialogs.QueueFileName(Dir.filePath(QStringLiteral("kkt.txt")));
        ClickNext();
        ASSERT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
        Dialogs.Clear();
    }
    QString Edit(const char *AEdit) { return Control<QLineEdit>(Page<TfmKKTParamsQ9>(), AEdit)->text(); }
    QString ParamFile(const QStringList &ALines, const QString &AName = QStringLiteral("params.txt"))
    {
        const QString Path = Dir.filePath(AName);
        WriteParamFile(Path, ALines);
        return Path;
    }
    QStringList DirFiles() const { return QDir(Dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QTemporaryDir Dir;
};
} // namespace

TEST_F(TQ9Pages, DeviceParameterFileHoldsTheRegisterAndWhatWasTyped)
{
    const struct
    {
        QString FactoryCode;
        QString AutomatNumber;
    } Cases[] = {{QStringLiteral(" 12-А "), QStringLiteral("Автомат 7")}, {QString(), QString()}};
    OpenAtKKTParams();
    const TVirtualRegister Register = VirtualBench().Register(Kkt);
    int Pass = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(Pass);
        Type("edtFactoryCode", C.FactoryCode);
        Type("edtAutomatNumber", C.AutomatNumber);
        if (Pass == 0)
            SaveShot(*Window, QStringLiteral("KKTParamsQ9"));
        const QString Path = Dir.filePath(QStringLiteral("kkt%1.txt").arg(Pass));
        Dialogs.QueueFileName(Path);
        VirtualBench().ClearLog();
        const QDateTime Before = QDateTime::currentDateTime();
        ClickNext();
        const QDateTime After = QDateTime::currentDateTime();
        ASSERT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
        EXPECT_TRUE(Dialogs.Messages().isEmpty());

        const TScriptedDialogs::TFileRequest Request = Dialogs.FileRequests().last();
        EXPECT_TRUE(Request.Save);
        EXPECT_EQ(Request.DefaultSuffix, QStringLiteral("txt"));
        EXPECT_TRUE(Request.Filter.contains(QStringLiteral("*.txt")));
        const QString Stem = QStringLiteral("Параметры_ФР_78_0123456789_");
        EXPECT_TRUE(Request.DefaultName == Stem + Before.toString(QStringLiteral("yyMMdd_HHmm")) + ".txt"
                    || Request.DefaultName == Stem + After.toString(QStringLiteral("yyMMdd_HHmm")) + ".txt")
            << Request.DefaultName.toStdString();
        EXPECT_EQ(VirtualBench().Log(),
                  (QStringList{"ReadSerialNumber", "GetDeviceMetrics", "FNGetSerial", "FNGetVersion", "Disconnect"}));
        const QString Expected =
            QStringList{
                "Параметры ФР",
                QString(36, u'='),
                "Код завода: " + C.FactoryCode,
                "зав. номер ККТ: " + KktSerial,
                "Модель ККТ: " + Register.Description,
                "зав. номер ФН: " + Register.FN.Serial,
                "Модель ФН: " + Register.FN.Version,
                "Номер автомата: " + C.AutomatNumber,
            }
                .join(QStringLiteral("\r\n"))
            + QStringLiteral("\r\n");
        EXPECT_EQ(Cp1251FileText(Path), Expected);
        EXPECT_FALSE(Register.FN.Serial.isEmpty());

        // Back again: the edits keep what was typed.
        ClickPrev();
        ASSERT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
        EXPECT_EQ(Edit("edtFactoryCode"), C.FactoryCode);
        EXPECT_EQ(Edit("edtAutomatNumber"), C.AutomatNumber);
        ++Pass;
    }
}

TEST_F(TQ9Pages, RefusedDeviceParameterStepStaysAndWritesNothing)
{
    OpenAtKKTParams();
    // Enter in an edit goes on as "Далее >" does; the user cancels the dialog.
    Dialogs.QueueCancel();
    QTest::keyClick(Control<QLineEdit>(Page<TfmKKTParamsQ9>(), "edtFactoryCode"), Qt::Key_Return);
    EXPECT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());

    // The register fails before the dialog would open.
    VirtualBench().InjectFault(QStringLiteral("FNGetVersion"), 1, true, QStringLiteral("Сбой ФН"));
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Ошибка 1, Сбой ФН.")});
    EXPECT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");

    // A character the file cannot hold: refused before anything is asked.
    Dialogs.Clear();
    Control<QLineEdit>(Page<TfmKKTParamsQ9>(), "edtFactoryCode")->setText(QStringLiteral("F\t01")); // pasted
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.Errors(),
              QStringList{QStringLiteral("Поле \"Код завода\" содержит недопустимый символ табуляция U+0009, символ 2: "
                                         "ККТ и файлы отчетов не могут его сохранить.")});
    EXPECT_TRUE(VirtualBench().Log().isEmpty());
    Type("edtFactoryCode", QStringLiteral("F-01"));

    // The chosen file cannot be written.
    Dialogs.Clear();
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("нет такой папки/kkt.txt")));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmKKTParamsQ9::staticMetaObject));
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_FALSE(Dialogs.Errors().first().isEmpty());
    EXPECT_TRUE(DirFiles().isEmpty());

    // The same step goes on once nothing is in the way.
    Dialogs.Clear();
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("kkt.txt")));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    EXPECT_EQ(DirFiles(), QStringList{QStringLiteral("kkt.txt")});
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

namespace {
struct TReasonCase
{
    int Item;      // on the work-type page
    bool Accepted; // a file without a re-registration reason
};

void PrintTo(const TReasonCase &ACase, std::ostream *AOut)
{
    *AOut << "item " << ACase.Item << (ACase.Accepted ? ", accepted" : ", refused");
}

class TQ9ReasonCode : public TQ9Pages, public testing::WithParamInterface<TReasonCase>
{
};
} // namespace

TEST_P(TQ9ReasonCode, MissingReasonIsRefusedOnlyForReregistrationWithTheSameStorage)
{
    const TReasonCase Case = GetParam();
    OpenAtRegParams(Case.Item);
    if (Case.Item == 1)
        SaveShot(*Window, QStringLiteral("OpenRegParamsQ9"));
    TRegParams &Params = Controller().RegParams;
    Params.KKTSerial = QStringLiteral("1111111111");
    Params.FNSerial = QStringLiteral("2222222222222222");
    Dialogs.QueueFileName(ParamFile(ParamLines()));
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_FALSE(Dialogs.FileRequests().first().Save);
    EXPECT_EQ(Dialogs.FileRequests().first().DefaultSuffix, "txt");
    EXPECT_EQ(Params.User, "ООО \"Ромашка\"");
    EXPECT_EQ(Params.ReasonCode, -1);
    if (Case.Accepted) {
        EXPECT_TRUE(IsShown(*Window, &TfmFiscalizationBefore::staticMetaObject));
        EXPECT_TRUE(Dialogs.Messages().isEmpty());
        EXPECT_EQ(VirtualBench().Log().mid(0, 3), (QStringList{"FNGetSerial", "ReadSerialNumber", "Disconnect"}));
        EXPECT_EQ(Params.KKTSerial, KktSerial);
        EXPECT_EQ(Params.FNSerial, VirtualBench().FiscalStorage(Kkt).Serial);
        return;
    }
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Не найден параметр \"Код причины перерегистрации\"")});
    EXPECT_TRUE(VirtualBench().Log().isEmpty());
    EXPECT_EQ(Params.KKTSerial, "1111111111");

    // With the reason the same re-registration goes on.
    Dialogs.Clear();
    Dialogs.QueueFileName(
        ParamFile(ParamLines() << QStringLiteral("Код причины перерегистрации: 4"), QStringLiteral("with-reason.txt")));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmFiscalizationBefore::staticMetaObject));
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    EXPECT_EQ(Params.ReasonCode, 4);
    EXPECT_EQ(Params.KKTSerial, KktSerial);
    EXPECT_EQ(Params.FNSerial, VirtualBench().FiscalStorage(Kkt).Serial);
}

INSTANTIATE_TEST_SUITE_P(WorkTypes, TQ9ReasonCode,
                         testing::Values(TReasonCase{0, true}, TReasonCase{1, false}, TReasonCase{2, true}),
                         [](const testing::TestParamInfo<TReasonCase> &AInfo) {
                             return "Item" + std::to_string(AInfo.param.Item);
                         });

TEST_F(TQ9Pages, RefusedParameterFileStaysOnThePage)
{
    OpenAtRegParams(2);
    TRegParams &Params = Controller().RegParams;
    Params.User = QStringLiteral("Прежний пользователь");
    Params.KKTSerial = QStringLiteral("1111111111");

    // Cancelled: nothing changes, the register is not asked.
    Dialogs.QueueCancel();
    VirtualBench().ClearLog();
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    EXPECT_EQ(Params.User, "Прежний пользователь");
    EXPECT_EQ(Params.OFDPort, 0);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
    EXPECT_TRUE(VirtualBench().Log().isEmpty());

    // A file that cannot be opened.
    Dialogs.QueueFileName(Dir.filePath(QStringLiteral("нет.txt")));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    ASSERT_EQ(Dialogs.Errors().size(), 1);
    EXPECT_EQ(Params.User, "Прежний пользователь");

    // A file without "Порт": what was read before it stays.
    Dialogs.Clear();
    QStringList NoPort = ParamLines();
    NoPort.removeAll(QStringLiteral("Порт: 7777"));
    Dialogs.QueueFileName(ParamFile(NoPort, QStringLiteral("no-port.txt")));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Не найден атрибут файла: Порт.")});
    EXPECT_EQ(Params.User, "ООО \"Ромашка\"");
    EXPECT_EQ(Params.OFDServer, "ofd.example.ru");
    EXPECT_EQ(Params.OFDPort, 0);
    EXPECT_TRUE(VirtualBench().Log().isEmpty());

    // The register fails while the serial numbers are read: the file's data stay, without them.
    Dialogs.Clear();
    VirtualBench().InjectFault(QStringLiteral("FNGetSerial"), 1, true, QStringLiteral("Нет связи с ФН"));
    Dialogs.QueueFileName(ParamFile(ParamLines()));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
    EXPECT_EQ(Dialogs.Errors(), QStringList{QStringLiteral("Ошибка 1, Нет связи с ФН.")});
    EXPECT_EQ(Params.OFDPort, 7777);
    EXPECT_EQ(Params.KKTSerial, "1111111111");
    EXPECT_EQ(VirtualBench().Log().last(), "Disconnect");

    // A value the register or the report files cannot hold stops the step, before the
    // registration; the attribute and the character are named.
    struct TBad
    {
        QString Line, Error;
    };
    const QString Tail = QStringLiteral(": ККТ и файлы отчетов не могут его сохранить.");
    const TBad Bad[] = {
        {QStringLiteral("место расчетов: Café"),
         "Поле \"место расчетов\" содержит недопустимый символ «é» (U+00E9)" + Tail},
        {QStringLiteral("Кассир (ФИО): Иванова\u2028И. И."),
         "Поле \"Кассир (Должность), Кассир (ФИО)\" содержит недопустимый символ U+2028" + Tail},
        {QStringLiteral("наименование ОФД: ОФД\u0007"),
         "Поле \"наименование ОФД\" содержит недопустимый символ U+0007" + Tail},
    };
    for (const TBad &B : Bad) {
        Dialogs.Clear();
        QStringList Lines = ParamLines();
        const QString Name = B.Line.section(u':', 0, 0);
        for (QString &Line : Lines)
            if (Line.section(u':', 0, 0) == Name)
                Line = B.Line;
        Dialogs.QueueFileName(ParamFile(Lines, QStringLiteral("bad.txt")));
        VirtualBench().ClearLog();
        ClickNext();
        EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
        EXPECT_EQ(Dialogs.Errors(), QStringList{B.Error});
        EXPECT_TRUE(VirtualBench().Log().isEmpty());
    }

    // Another try goes on.
    Dialogs.Clear();
    Dialogs.QueueFileName(ParamFile(ParamLines()));
    ClickNext();
    EXPECT_TRUE(IsShown(*Window, &TfmFiscalizationBefore::staticMetaObject));
    EXPECT_EQ(Params.KKTSerial, KktSerial);
    EXPECT_TRUE(Dialogs.Messages().isEmpty());
}

// A parameter file is a regular file of a few kilobytes: a FIFO, a device, a folder or a file
// over 1 MiB is refused at once, naming the file; a NUL byte or a byte of no encoding is refused
// naming that cause; a value longer than the register's field is refused when the file is opened,
// naming the field and its length; a long bad value is quoted shortened. The window never waits.
TEST_F(TQ9Pages, OutsideFilesAreRefusedAtOnceNamingTheFileAndTheCause)
{
    OpenAtRegParams(2);
    const QString Fifo = Dir.filePath(QStringLiteral("fifo.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const QString Large = Dir.filePath(QStringLiteral("large.txt"));
    {
        QFile File(Large);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_TRUE(File.resize(1024 * 1024 + 1)); // sparse
    }
    const auto With = [this](const QString &AName, const QString &AValue) {
        QStringList Lines = ParamLines();
        for (QString &Line : Lines)
            if (Line.section(u':', 0, 0) == AName)
                Line = AName + QStringLiteral(": ") + AValue;
        return ParamFile(Lines, QStringLiteral("with.txt"));
    };
    const auto Bytes = [this](const QByteArray &AData) {
        const QString Path = Dir.filePath(QStringLiteral("bytes.txt"));
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(AData);
        return Path;
    };
    const auto CannotOpen = [](const QString &AFile, const QString &AProblem) -> QString {
        // The error box adds no full stop after a bracket.
        return QStringLiteral("Не удалось открыть файл \"") + AFile + QStringLiteral("\": ") + AProblem
               + (AProblem.endsWith(u')') ? QString() : QStringLiteral("."));
    };
    const auto TooLong = [](const char *AName, int ALength, int ASize) -> QString {
        return QStringLiteral("Поле \"%1\" длиннее, чем ККТ может сохранить: %2 символов, а поле ККТ вмещает не более "
                              "%3.")
            .arg(QString::fromUtf8(AName))
            .arg(ALength)
            .arg(ASize);
    };
    const QString NotRegular = QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    const QByteArray Exact =
        QByteArray("\xEF\xBB\xBFнаименование пользователя: ООО\r\n").leftJustified(1024 * 1024, ' ');
    struct TCase
    {
        const char *What;
        std::function<QString()> File;
        std::function<QString(const QString &)> Error; // of the file's name; nullptr: read
    };
    const TCase Cases[] = {
        {"FIFO", [&]() -> QString { return Fifo; },
         [&](const QString &F) -> QString { return CannotOpen(F, NotRegular); }},
        {"/dev/zero", []() -> QString { return QStringLiteral("/dev/zero"); },
         [&](const QString &F) -> QString { return CannotOpen(F, NotRegular); }},
        {"folder", [&]() -> QString { return Dir.path(); },
         [&](const QString &F) -> QString { return CannotOpen(F, QStringLiteral("это папка, а не файл")); }},
        {"over 1 MiB", [&]() -> QString { return Large; },
         [&](const QString &F) -> QString { return CannotOpen(F, QStringLiteral("файл больше 1 МБ")); }},
        // Exactly 1 MiB is read (and lacks the other attributes).
        {"1 MiB", [&]() -> QString { return Bytes(Exact); },
         [](const QString &) -> QString { return QStringLiteral("Не найден атрибут файла: Адрес."); }},
        {"NUL byte", [&]() -> QString { return Bytes(QByteArray("\xcf\xee\xf0\xf2: 7777\r\n\0", 13)); },
         [](const QString &) -> QString {
             return QStringLiteral("Файл параметров не читается: нулевой байт в строке 2 (это не текстовый файл или он "
                                   "в другой кодировке)");
         }},
        {"UTF-16 without a mark", [&]() -> QString { return Bytes(QByteArray("\x1f\x04:\0 \0\x37\0", 8)); },
         [](const QString &) -> QString {
             return QStringLiteral("Файл параметров не читается: нулевой байт в строке 1 (это не текстовый файл или он "
                                   "в другой кодировке)");
         }},
        {"undefined Windows-1251 byte",
         [&]() -> QString { return Bytes(QByteArray("\xcf\xee\xf0\xf2: 7777\r\n\x98")); },
         [](const QString &) -> QString {
             return QStringLiteral("Файл параметров не читается в кодировке Windows-1251: недопустимые байты в "
                                   "строке 2.");
         }},
        {"300 000 characters of user name",
         [&]() -> QString { return With(QStringLiteral("наименование пользователя"), QString(300000, u'я')); },
         [&](const QString &) -> QString { return TooLong("наименование пользователя", 300000, 128); }},
        {"address of 129", [&]() -> QString { return With(QStringLiteral("Адрес"), QString(129, u'я')); },
         [&](const QString &) -> QString { return TooLong("Адрес", 129, 128); }},
        {"automat number of 21", [&]() -> QString { return With(QStringLiteral("Номер автомата"), QString(21, u'7')); },
         [&](const QString &) -> QString { return TooLong("Номер автомата", 21, 20); }},
        {"cashier of 65",
         [&]() -> QString {
             return With(QStringLiteral("Кассир (ФИО)"), QString(65 - QStringLiteral("Кассир ").size(), u'я'));
         },
         [&](const QString &) -> QString { return TooLong("Кассир (Должность), Кассир (ФИО)", 65, 64); }},
        {"1 MB port", [&]() -> QString { return With(QStringLiteral("Порт"), QString(1000000, u'x')); },
         [](const QString &) -> QString {
             return QStringLiteral("Некорректное значение атрибута файла\"Порт\": ") + QString(200, u'x')
                    + QChar(0x2026) + u'.';
         }},
        {"fields at their length",
         [&]() -> QString {
             QStringList Lines = ParamLines();
             Lines.replaceInStrings(QStringLiteral("наименование пользователя: ООО \"Ромашка\""),
                                    QStringLiteral("наименование пользователя: ") + QString(128, u'я'));
             return ParamFile(Lines, QStringLiteral("full.txt"));
         },
         nullptr},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        Dialogs.Clear();
        const QString File = Case.File();
        Dialogs.QueueFileName(File);
        VirtualBench().ClearLog();
        QElapsedTimer Timer;
        Timer.start();
        ClickNext();
        EXPECT_LT(Timer.elapsed(), 5000);
        if (!Case.Error) {
            EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'|').toStdString();
            EXPECT_TRUE(IsShown(*Window, &TfmFiscalizationBefore::staticMetaObject));
            continue;
        }
        EXPECT_TRUE(IsShown(*Window, &TfmOpenRegParamsQ9::staticMetaObject));
        EXPECT_EQ(Dialogs.Errors(), QStringList{Case.Error(File)});
        // Nothing went to the register.
        EXPECT_TRUE(VirtualBench().Log().isEmpty());
    }
}
