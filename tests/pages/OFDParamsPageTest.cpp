// The ОФД settings page in the real main window against the virtual register: what it shows,
// its checks, the template buttons, and the register writes of the ОФД link set-up route.
#include "support/BenchData.h"
#include "support/PageTest.h"

#include "core/Dialogs.h"
#include "device/untDriver.h"
#include "emulator/VirtualRegister.h"
#include "files/OFDTemplate.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuUserParams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {
const QString Kkt = QStringLiteral("kkt1");
const char *const EditNames[] = {"edtOFDServer", "edtOFDPort", "edtOFDName",
                                 "edtOFDUrl",    "edtINNOFD",  "edtTaxOfficeURL"};

struct TOFDValues
{
    QString Server, Port, Name, Url, INN, TaxOfficeURL;
    QStringList List() const { return {Server, Port, Name, Url, INN, TaxOfficeURL}; }
};

const TOFDValues Typed{QStringLiteral("ofd.example.ru"), QStringLiteral("21101"),
                       QStringLiteral("ООО \"ОФД\""),    QStringLiteral("www.ofd.example.ru"),
                       QStringLiteral("7704211201"),     QStringLiteral("www.nalog.gov.ru")};

QStringList OFDFields(const TRegParams &P)
{
    return {P.OFDServer, QString::number(P.OFDPort), P.OFDName, P.OFDUrl, P.OFDINN, P.TaxOfficeURL};
}
} // namespace

class TOFDPage : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        OpenWindow(true);
        CreateAdminDriver();
        StartRun(true);
        OFDPage = Page<TfmOFDParams>();
        Dialogs.Clear();
        VirtualBench().ClearLog();
    }

    static void StartRun(bool AOFDEnabled, bool AOFDSettingMode = false)
    {
        Controller().ClearRegParams();
        Controller().RegParams.FirstTime = !AOFDSettingMode;
        Controller().RegParams.OFDEnabled = AOFDEnabled;
        Controller().IsOFDSettingMode = AOFDSettingMode;
    }
    static void UseModel(const QString &AModel) { VirtualBench().AddRegister(MakeVirtualRegister(Kkt, AModel)); }
    static int Table(int ALogical) { return VirtualBench().Register(Kkt).RealTable(ALogical); }
    static QVariant Field(int ALogical, int AField)
    {
        return VirtualBench().TableValue(Kkt, Table(ALogical), 1, AField);
    }
    static void SetField(int ALogical, int AField, const QVariant &AValue)
    {
        VirtualBench().SetTableValue(Kkt, Table(ALogical), 1, AField, AValue);
    }
    // The register's ОФД settings as the page would show them.
    static void SetRegisterValues(const TOFDValues &AValues)
    {
        SetField(19, 1, AValues.Server);
        SetField(19, 2, AValues.Port.toInt());
        SetField(18, 10, AValues.Name);
        SetField(18, 11, AValues.Url);
        SetField(18, 12, AValues.INN);
        SetField(18, 13, AValues.TaxOfficeURL);
    }
    static TOFDValues RegisterValues()
    {
        return {Field(19, 1).toString(),  Field(19, 2).toString(),  Field(18, 10).toString(),
                Field(18, 11).toString(), Field(18, 12).toString(), Field(18, 13).toString()};
    }
    static QStringList Writes()
    {
        QStringList Result;
        for (const QString &Line : VirtualBench().Log())
            if (Line.startsWith(QLatin1String("WriteTable")))
                Result.append(Line);
        return Result;
    }

    QLineEdit *Edit(const char *AName) const { return Control<QLineEdit>(OFDPage, AName); }
    QStringList Edits() const
    {
        QStringList Result;
        for (const char *Name : EditNames)
            Result.append(Edit(Name)->text());
        return Result;
    }
    void SetEdits(const TOFDValues &AValues)
    {
        const QStringList Values = AValues.List();
        for (int I = 0; I < 6; ++I)
            Edit(EditNames[I])->setText(Values[I]);
    }

    TParamPage *OFDPage = nullptr;
};

TEST_F(TOFDPage, FirstShowTakesTheRegisterValuesAsRead)
{
    const TOFDValues Register{QStringLiteral(" ofd.reg.ru "), QStringLiteral("7779"),
                              QStringLiteral("ОФД-Рег "),     QStringLiteral("reg.ru"),
                              QStringLiteral("7704211201"),   QStringLiteral("www.nalog.ru")};
    SetRegisterValues(Register);
    Show<TfmOFDParams>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_EQ(Edits(), Register.List());
    EXPECT_TRUE(Edit("edtOFDServer")->isEnabled());
    EXPECT_TRUE(Edit("edtOFDPort")->isEnabled());
    EXPECT_TRUE(EndsDisconnected());

    // A port of 7779 read from the register is stored as that number; nothing is written.
    EXPECT_EQ(NextError(OFDPage), "");
    EXPECT_EQ(Controller().RegParams.OFDPort, 7779);
    EXPECT_EQ(OFDFields(Controller().RegParams),
              QStringList({" ofd.reg.ru ", "7779", "ОФД-Рег ", "reg.ru", "7704211201", "www.nalog.ru"}));
    EXPECT_EQ(Controller().NextPageClass, &TfmUserParams::staticMetaObject);
    EXPECT_TRUE(Writes().isEmpty());
}

TEST_F(TOFDPage, SecondVisitShowsWhatWasStored)
{
    SetRegisterValues({QStringLiteral("ofd.reg.ru"), QStringLiteral("7779"), QStringLiteral("Рег"),
                       QStringLiteral("reg.ru"), QStringLiteral("1"), QStringLiteral("nalog")});
    Show<TfmOFDParams>();
    SetEdits(Typed);
    ClickNext();
    ASSERT_EQ(Shown(), "TfmUserParams");
    SetEdits({}); // the page keeps its edits; make sure the show refills them
    VirtualBench().ClearLog();
    Show<TfmOFDParams>();
    EXPECT_EQ(Edits(), Typed.List());
    for (const QString &Line : VirtualBench().Log())
        EXPECT_FALSE(Line.startsWith(QLatin1String("ReadTable"))) << Line.toStdString();

    // A port of 0 counts as not stored: the register's port comes back.
    Controller().RegParams.OFDPort = 0;
    Show<TfmOFDParams>();
    EXPECT_EQ(Edit("edtOFDPort")->text(), "7779");
}

TEST_F(TOFDPage, ChecksInOrder)
{
    struct TCase
    {
        bool OFDEnabled;
        int Empty; // index of the emptied edit
        const char *Error;
    };
    const TCase Cases[] = {
        {true, 0, "Введите значение \"Сервер ОФД\"!"},
        {true, 1, "Введите значение \"Порт сервера ОФД\"!"},
        {true, 2, "Введите значение \"Имя ОФД\"!"},
        {true, 3, "Введите значение \"URL ОФД\"!"},
        {true, 4, "Введите значение \"ИНН ОФД\"!"},
        {true, 5, "Введите значение \"URL налог. органа\"!"},
        {false, 0, ""},
        {false, 1, ""},
        {false, 2, "Введите значение \"Имя ОФД\"!"},
        {false, 5, "Введите значение \"URL налог. органа\"!"},
    };
    Show<TfmOFDParams>();
    for (const TCase &Case : Cases) {
        StartRun(Case.OFDEnabled);
        SetEdits(Typed);
        Edit(EditNames[Case.Empty])->clear();
        const QString Error = NextError(OFDPage);
        EXPECT_EQ(Error, QString::fromUtf8(Case.Error)) << Case.OFDEnabled << " " << Case.Empty;
        if (!Error.isEmpty()) {
            EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""}));
            EXPECT_EQ(Controller().NextPageClass, nullptr);
        }
    }
    // Blanks are a value (but not an ИНН: TOFDPage.INNOFDIsAnOrganisationsINN).
    StartRun(true);
    SetEdits({QStringLiteral(" "), QStringLiteral("1"), QStringLiteral(" "), QStringLiteral(" "),
              QStringLiteral("7704211201"), QStringLiteral(" ")});
    EXPECT_EQ(NextError(OFDPage), "");
    EXPECT_EQ(Controller().RegParams.OFDServer, " ");

    // What the register cannot hold, named by field and character, after the empty checks.
    const QString Tail = QStringLiteral(": ККТ и файлы отчетов не могут его сохранить");
    const std::pair<int, QString> Bad[] = {{0, QStringLiteral("Сервер ОФД")},
                                           {2, QStringLiteral("Имя ОФД")},
                                           {3, QStringLiteral("URL ОФД")},
                                           {5, QStringLiteral("URL налог. органа")}};
    for (const auto &[Index, Name] : Bad) {
        StartRun(true);
        SetEdits(Typed);
        Edit(EditNames[Index])->setText(Edit(EditNames[Index])->text() + QStringLiteral("\u00B2"));
        EXPECT_EQ(NextError(OFDPage), "Поле \"" + Name + "\" содержит недопустимый символ «²» (U+00B2)" + Tail);
        EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""}));
    }
}

// The register refuses a registration with any other ИНН ОФД only after the settings are
// written; the page refuses it first, in both modes, naming the field, and stores and writes nothing.
TEST_F(TOFDPage, INNOFDIsAnOrganisationsINN)
{
    const QString Error =
        QStringLiteral("Поле \"ИНН ОФД\" должно содержать ИНН организации: 10 цифр с верным контрольным числом");
    const struct
    {
        const char *INN;
        bool Valid;
    } Cases[] = {
        {"7704211201", true},        // an organisation's
        {" 7704211201 ", true},      // blanks around it, as a register may keep it
        {"0000000000", true},        // what an autonomous register keeps; the register judges it by the mode
        {"7704211202", false},       // a wrong check digit
        {"500100732259", false},     // a person's ИНН
        {"770421120", false},        // too short
        {"77042112011", false},      // too long
        {"77O4211201", false},       // a letter O
        {"7704211201\u00B2", false}, // a character the register cannot hold
        {"          ", false},       // blanks only
    };
    Show<TfmOFDParams>();
    for (const bool SettingMode : {false, true})
        for (const auto &Case : Cases) {
            SCOPED_TRACE(std::string(Case.INN) + (SettingMode ? " setting mode" : ""));
            StartRun(true, SettingMode);
            SetEdits(Typed);
            Edit("edtINNOFD")->setText(QString::fromUtf8(Case.INN));
            VirtualBench().ClearLog();
            EXPECT_EQ(NextError(OFDPage), Case.Valid ? QString() : Error);
            if (Case.Valid) {
                EXPECT_EQ(Controller().RegParams.OFDINN, QString::fromUtf8(Case.INN));
                continue;
            }
            EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""}));
            EXPECT_EQ(Controller().NextPageClass, nullptr);
            EXPECT_EQ(Writes(), QStringList());
        }
}

TEST_F(TOFDPage, PortMustBeANumber)
{
    Show<TfmOFDParams>();
    for (const char *Port : {"abc", "77 79", "7779x", "99999999999"}) {
        StartRun(true);
        SetEdits(Typed);
        Edit("edtOFDPort")->setText(QString::fromUtf8(Port));
        Dialogs.Clear();
        ClickNext();
        const QString Message =
            QStringLiteral("Некорректный порт сервера ОФД \"%1\": введите целое число").arg(QString::fromUtf8(Port));
        EXPECT_EQ(Dialogs.Errors(), QStringList{ErrorBoxText(Message)}) << Port;
        EXPECT_EQ(ShownPage(), OFDPage) << Port;
        // Nothing of the step is stored.
        EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""})) << Port;
    }
    // Blanks around a number are accepted.
    Edit("edtOFDPort")->setText(QStringLiteral(" 21101 "));
    EXPECT_EQ(NextError(OFDPage), "");
    EXPECT_EQ(Controller().RegParams.OFDPort, 21101);
}

TEST_F(TOFDPage, ModelWithoutTheOFDTable)
{
    UseModel(VirtualModelNoOFD);
    StartRun(false);
    SetField(18, 10, QStringLiteral("Имя"));
    SetField(18, 11, QStringLiteral("url"));
    SetField(18, 12, QStringLiteral("7704211201"));
    SetField(18, 13, QStringLiteral("nalog"));
    Show<TfmOFDParams>();
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    EXPECT_FALSE(Edit("edtOFDServer")->isEnabled());
    EXPECT_FALSE(Edit("edtOFDPort")->isEnabled());
    EXPECT_EQ(Edits(), QStringList({"", "", "Имя", "url", "7704211201", "nalog"}));

    // Whatever the disabled edits hold, the step goes on; the port is not read.
    for (const char *Port : {"", "abc", "555"}) {
        Edit("edtOFDPort")->setText(QString::fromUtf8(Port));
        Edit("edtOFDServer")->setText(QStringLiteral("из шаблона"));
        Controller().RegParams.OFDPort = 0;
        EXPECT_EQ(NextError(OFDPage), "") << Port;
        EXPECT_EQ(Controller().RegParams.OFDPort, 0) << Port;
        EXPECT_EQ(Controller().RegParams.OFDServer, "из шаблона");
        EXPECT_EQ(Controller().NextPageClass, &TfmUserParams::staticMetaObject);
    }
}

TEST_F(TOFDPage, LinkSetUpRouteWritesTheRegister)
{
    struct TCase
    {
        QString Model;
        bool OFDEnabled;
    };
    const TCase Cases[] = {{VirtualModelWithOFD, true}, {VirtualModelAltLayout, true}, {VirtualModelNoOFD, false}};
    for (const TCase &Case : Cases) {
        UseModel(Case.Model);
        StartRun(Case.OFDEnabled, true);
        const TOFDValues Before = RegisterValues();
        Show<TfmOFDParams>();
        SetEdits(Typed);
        VirtualBench().ClearLog();
        const QString Name = Case.Model;
        EXPECT_EQ(NextError(OFDPage), "") << Name.toStdString();
        EXPECT_EQ(Controller().NextPageClass, &TfmSelectNetType::staticMetaObject);

        const TOFDValues After = RegisterValues();
        // Table 18 first, then table 19, as the registration writes them.
        QStringList Expected;
        Expected << QStringLiteral("WriteTable T=%1 R=1 F=10 S=%2").arg(Table(18)).arg(Typed.Name)
                 << QStringLiteral("WriteTable T=%1 R=1 F=11 S=%2").arg(Table(18)).arg(Typed.Url)
                 << QStringLiteral("WriteTable T=%1 R=1 F=12 S=%2").arg(Table(18)).arg(Typed.INN)
                 << QStringLiteral("WriteTable T=%1 R=1 F=13 S=%2").arg(Table(18)).arg(Typed.TaxOfficeURL);
        if (Case.OFDEnabled) {
            EXPECT_EQ(After.Server, Typed.Server);
            EXPECT_EQ(After.Port, Typed.Port);
            Expected << QStringLiteral("WriteTable T=%1 R=1 F=1 S=%2").arg(Table(19)).arg(Typed.Server)
                     << QStringLiteral("WriteTable T=%1 R=1 F=2 I=%2").arg(Table(19)).arg(Typed.Port);
        } else {
            EXPECT_EQ(After.Server, Before.Server);
        }
        EXPECT_EQ(After.Name, Typed.Name);
        EXPECT_EQ(After.Url, Typed.Url);
        EXPECT_EQ(After.INN, Typed.INN);
        EXPECT_EQ(After.TaxOfficeURL, Typed.TaxOfficeURL);
        EXPECT_EQ(Writes(), Expected) << Name.toStdString();
        EXPECT_TRUE(EndsDisconnected()) << Name.toStdString();
        EXPECT_EQ(OFDFields(Controller().RegParams)[2], Typed.Name);
    }
}

TEST_F(TOFDPage, LinkSetUpRouteStopsOnAFailedWrite)
{
    struct TCase
    {
        int Table;
        int Field;
        int Code;
    };
    const TCase Cases[] = {{19, 1, VirtualResult::BadValue},
                           {19, 2, VirtualResult::BadValue},
                           {18, 12, VirtualResult::NoLink},
                           {18, 13, VirtualResult::ReadOnlyField}};
    Show<TfmOFDParams>();
    for (const TCase &Case : Cases) {
        StartRun(true, true);
        SetEdits(Typed);
        TVirtualFault Fault;
        Fault.Method = QStringLiteral("WriteTable");
        Fault.Table = Table(Case.Table);
        Fault.Field = Case.Field;
        Fault.Code = Case.Code;
        VirtualBench().InjectFault(Fault);
        VirtualBench().ClearLog();
        Dialogs.Clear();
        ClickNext();
        const std::string Name = std::to_string(Case.Table) + "." + std::to_string(Case.Field);
        EXPECT_EQ(Dialogs.Errors(), QStringList{ErrorBoxText(DriverError(Case.Code))}) << Name;
        EXPECT_EQ(ShownPage(), OFDPage) << Name;
        EXPECT_TRUE(EndsDisconnected()) << Name;
        EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""})) << Name;
        VirtualBench().ClearFaults();
    }
    // Repeated after the failure, the step goes on to the network type page.
    ClickNext();
    EXPECT_EQ(Controller().NextPageClass, &TfmSelectNetType::staticMetaObject);
    EXPECT_EQ(RegisterValues().Name, Typed.Name);
}

TEST_F(TOFDPage, DriverFailureWhileShowing)
{
    struct TCase
    {
        int Table;
        int Field;
    };
    const TCase Cases[] = {{19, 1}, {19, 2}, {18, 10}, {18, 13}};
    const int Code = VirtualResult::BadRow;
    Show<TfmOFDParams>();
    for (const TCase &Case : Cases) {
        StartRun(true);
        SetEdits(Typed);
        TVirtualFault Fault;
        Fault.Method = QStringLiteral("ReadTable");
        Fault.Table = Table(Case.Table);
        Fault.Field = Case.Field;
        Fault.Code = Code;
        VirtualBench().InjectFault(Fault);
        VirtualBench().ClearLog();
        Dialogs.Clear();
        Show<TfmOFDParams>();
        const std::string Name = std::to_string(Case.Table) + "." + std::to_string(Case.Field);
        EXPECT_EQ(Dialogs.Errors(), QStringList{ErrorBoxText(DriverError(Code))}) << Name;
        EXPECT_TRUE(EndsDisconnected()) << Name;
        EXPECT_EQ(Edits(), Typed.List()) << Name;
        EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""})) << Name;
        VirtualBench().ClearFaults();
    }
}

TEST_F(TOFDPage, TemplateSaveAndOpen)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString FileName = Dir.filePath(QStringLiteral("ofd.xml"));
    UseModel(VirtualModelNoOFD); // the disabled server and port edits take part as well
    StartRun(false);
    Show<TfmOFDParams>();
    TOFDValues Values = Typed;
    Values.Port = QStringLiteral("21101 ");
    SetEdits(Values);

    Dialogs.QueueFileName(FileName);
    Click("btnSaveFile");
    ASSERT_EQ(Dialogs.FileRequests().size(), 1);
    EXPECT_TRUE(Dialogs.FileRequests()[0].Save);
    EXPECT_EQ(Dialogs.FileRequests()[0].DefaultSuffix, QStringLiteral("xml"));
    EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join('\n').toStdString();
    TOFDTemplate Saved;
    ASSERT_TRUE(LoadOFDTemplate(FileName, Saved));
    EXPECT_EQ(
        QStringList({Saved.OFDServer, Saved.OFDPort, Saved.OFDName, Saved.OFDUrl, Saved.INNOFD, Saved.TaxOfficeURL}),
        Values.List());

    SetEdits({});
    Dialogs.QueueCancel();
    Click("btnOpenFile");
    EXPECT_EQ(Edits(), TOFDValues{}.List());
    Dialogs.QueueFileName(FileName);
    Click("btnOpenFile");
    EXPECT_EQ(Edits(), Values.List());
    EXPECT_FALSE(Dialogs.FileRequests().last().Save);
    EXPECT_EQ(Dialogs.FileRequests().last().DefaultSuffix, QStringLiteral("xml"));
    // Loading fills the page only; nothing reaches the record or the register.
    EXPECT_EQ(OFDFields(Controller().RegParams), QStringList({"", "0", "", "", "", ""}));
    EXPECT_TRUE(Writes().isEmpty());

    // A template of another kind or a broken one is refused with a message and changes nothing.
    const struct
    {
        const char *Content;
        bool Error;
    } Others[] = {{"<?xml version=\"1.0\"?><Other><OFDName>x</OFDName></Other>", true},
                  {"<OFDParams><OFDName>x</OFD", true}};
    for (const auto &Other : Others) {
        QFile File(Dir.filePath(QStringLiteral("other.xml")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Other.Content);
        File.close();
        Dialogs.Clear();
        Dialogs.QueueFileName(File.fileName());
        Click("btnOpenFile");
        EXPECT_EQ(Edits(), Values.List()) << Other.Content;
        EXPECT_EQ(Dialogs.Errors().size(), Other.Error ? 1 : 0) << Other.Content;
    }
}

// A template is a regular file of a few kilobytes nested a few levels: a FIFO, a device, a folder,
// a file over 1 MiB, a template nested deeper (whose document would take minutes to build) or of
// another kind is refused at once with a message naming the file; the edits keep their values.
TEST_F(TOFDPage, OutsideTemplatesAreRefusedAtOnce)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    StartRun(false);
    Show<TfmOFDParams>();
    SetEdits(Typed);
    const QString Fifo = Dir.filePath(QStringLiteral("fifo.xml"));
    ASSERT_EQ(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    const auto Write = [&Dir](const char *AName, const QByteArray &AData) -> QString {
        const QString Path = Dir.filePath(QString::fromUtf8(AName));
        QFile File(Path);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(AData);
        return Path;
    };
    const auto Nested = [](int ADepth, const QByteArray &AInner) -> QByteArray {
        return QByteArray("<OFDParams>") + QByteArray("<a>").repeated(ADepth - 1) + AInner
               + QByteArray("</a>").repeated(ADepth - 1) + QByteArray("</OFDParams>");
    };
    const QString Large = Dir.filePath(QStringLiteral("large.xml"));
    {
        QFile File(Large);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_TRUE(File.resize(1024 * 1024 + 1)); // sparse
    }
    const QString NotRegular = QStringLiteral("это не обычный файл (устройство, канал или сокет)");
    const auto CannotOpen = [](const QString &AFile, const QString &AProblem) -> QString {
        return QStringLiteral("Не удалось открыть файл \"") + AFile + QStringLiteral("\": ") + AProblem
               + (AProblem.endsWith(u')') ? QString() : QStringLiteral("."));
    };
    const auto TooDeep = [](const QString &AFile, int AColumn) -> QString {
        return QStringLiteral("Не удалось загрузить шаблон \"") + AFile
               + QStringLiteral("\". Ошибка в файле шаблона (строка 1, позиция %1): элементы вложены глубже 8 "
                                "уровней.")
                     .arg(AColumn);
    };
    struct TCase
    {
        const char *What;
        QString File;
        std::function<QString(const QString &)> Error; // nullptr: loaded
    };
    const TCase Cases[] = {
        {"FIFO", Fifo, [&](const QString &F) { return CannotOpen(F, NotRegular); }},
        {"/dev/zero", QStringLiteral("/dev/zero"), [&](const QString &F) { return CannotOpen(F, NotRegular); }},
        {"folder", Dir.path(), [&](const QString &F) { return CannotOpen(F, QStringLiteral("это папка, а не файл")); }},
        {"over 1 MiB", Large, [&](const QString &F) { return CannotOpen(F, QStringLiteral("файл больше 1 МБ")); }},
        // 100 000 levels, 700 KB: refused in one pass, before any document is built.
        {"100 000 levels", Write("deep.xml", Nested(100000, "<OFDName>x</OFDName>")),
         [&](const QString &F) { return TooDeep(F, 11 + 3 * 8); }},
        {"9 levels", Write("nine.xml", Nested(8, "<OFDName>x</OFDName>")),
         [&](const QString &F) { return TooDeep(F, 11 + 3 * 7 + 9); }},
        {"another root", Write("other.xml", "<Settings><OFDName>x</OFDName></Settings>"),
         [](const QString &F) -> QString {
             return QStringLiteral("Файл \"") + F
                    + QStringLiteral("\" не является шаблоном настроек ОФД: в нем нет элемента OFDParams.");
         }},
        // Eight levels, the value deep inside is no value of the template: nothing but the root's
        // children counts.
        {"8 levels", Write("eight.xml", Nested(7, "<OFDName>x</OFDName>")), nullptr},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.What);
        Dialogs.Clear();
        SetEdits(Typed);
        Dialogs.QueueFileName(Case.File);
        QElapsedTimer Timer;
        Timer.start();
        Click("btnOpenFile");
        EXPECT_LT(Timer.elapsed(), 5000);
        if (!Case.Error) {
            EXPECT_TRUE(Dialogs.Errors().isEmpty()) << Dialogs.Errors().join(u'|').toStdString();
            EXPECT_EQ(Edits(), TOFDValues{}.List());
            continue;
        }
        EXPECT_EQ(Dialogs.Errors(), QStringList{Case.Error(Case.File)});
        EXPECT_EQ(Edits(), Typed.List());
    }
}

TEST_F(TOFDPage, Screenshot)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    SetRegisterValues(Typed);
    Show<TfmOFDParams>();
    EXPECT_EQ(OFDPage->size(), QSize(TParamPage::DesignedWidth, TParamPage::DesignedHeight));
    for (QWidget *Child : OFDPage->findChildren<QWidget *>()) {
        if (Child->isVisible() && Child->parentWidget() == OFDPage) {
            EXPECT_TRUE(OFDPage->rect().contains(Child->geometry())) << Child->objectName().toStdString();
        }
    }
    for (const char *Name : EditNames)
        EXPECT_GT(Edit(Name)->width(), 400) << Name; // the edits stretch with the page
    for (const char *Name : {"btnOpenFile", "btnSaveFile"}) {
        auto *Button = OFDPage->findChild<QPushButton *>(QLatin1String(Name));
        EXPECT_GE(Button->width(), Button->sizeHint().width()) << Name;
    }
    EXPECT_TRUE(OFDPage->grab().save(QStringLiteral("/tmp/shots/OFDParams.png")));
}
