#include "core/CommandLine.h"

#include "core/Version.h"
#include "core/fmuMain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace {
// AText on AStream. A Windows console shows its own code page, not the program's: there the text
// goes as UTF-16; a file or a pipe gets the local 8-bit encoding, as elsewhere.
void WriteText(std::FILE *AStream, const QString &AText)
{
    std::fflush(AStream);
#ifdef _WIN32
    HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(AStream)));
    DWORD Mode = 0;
    if (Handle != INVALID_HANDLE_VALUE && GetConsoleMode(Handle, &Mode)) {
        DWORD Written = 0;
        WriteConsoleW(Handle, reinterpret_cast<const wchar_t *>(AText.utf16()), DWORD(AText.size()), &Written, nullptr);
        return;
    }
#endif
    std::fputs(AText.toLocal8Bit().constData(), AStream);
    std::fflush(AStream);
}

struct TOptions
{
    QCommandLineOption Help{{QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Показать эту справку и выйти.")};
    QCommandLineOption Version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Показать версию программы и выйти.")};
    QCommandLineOption Bench{QStringLiteral("bench"),
                             QStringLiteral("Стенд виртуальных ККТ из файла JSON; без этого параметра "
                                            "работает стенд по умолчанию."),
                             QStringLiteral("файл")};

    QCommandLineOption Virtual{QStringLiteral("virtual"),
                               QStringLiteral("Работать с виртуальной ККТ (стенд по умолчанию), а не с драйвером ФР.")};
    QCommandLineOption DriverClass{QStringLiteral("driver-class"),
                                   QStringLiteral("Класс COM установленного драйвера ФР (ProgID или CLSID в фигурных "
                                                  "скобках); без этого параметра класс берется из driver.ini."),
                                   QStringLiteral("класс")};

    QList<QCommandLineOption> All() const { return {Help, Version, Bench, Virtual, DriverClass}; }
};

QString OptionNames(const QCommandLineOption &AOption)
{
    QStringList Names;
    for (const QString &Name : AOption.names())
        Names.append((Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + Name);
    QString Result = Names.join(QStringLiteral(", "));
    if (!AOption.valueName().isEmpty())
        Result += QStringLiteral(" <") + AOption.valueName() + u'>';
    return Result;
}

QString HelpText(const QString &AProgram, const TOptions &AOptions)
{
    QString Text = QStringLiteral("Использование: ") + AProgram + QStringLiteral(" [параметры]\n")
                   + TfmMain::BaseCaption() + QStringLiteral(": подготовка ККТ к работе.\n\nПараметры:\n");
    int Width = 0;
    for (const QCommandLineOption &Option : AOptions.All())
        Width = qMax(Width, int(OptionNames(Option).size()));
    for (const QCommandLineOption &Option : AOptions.All())
        Text += QStringLiteral("  ") + OptionNames(Option).leftJustified(Width + 2) + Option.description() + u'\n';
    // The places need the program's name and folder, which the application object knows.
    if (!QCoreApplication::instance())
        return Text;
    Text += QStringLiteral("\nФайлы:\n  Q9.ini  включает режим обмена файлами; ищется в этом порядке:\n");
    for (const QString &Place : ConfigFilePlaces(QStringLiteral("Q9.ini")))
        Text += QStringLiteral("          ") + Place + u'\n';
    return Text;
}

TCommandLine Refused(const QString &AProgram, const QString &AReason)
{
    TCommandLine Result;
    Result.Action = TCommandLine::Refuse;
    Result.Text = AProgram + QStringLiteral(": ") + AReason + QStringLiteral("\nСправка: ") + AProgram
                  + QStringLiteral(" --help");
    return Result;
}

// What the application object of the window system takes out of the command line itself. Each
// is also accepted with two dashes; those with a value also as -name=value.
const char *const ToolkitOptionsWithValue[] = {"platform",        "platformpluginpath", "platformtheme", "plugin",
                                               "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                               "display",         "geometry",           "title",         "style",
                                               "stylesheet",      "qmljsdebugger",      "dialogs",       "fontengine"};
const char *const ToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

const QString NoBenchFile = QStringLiteral("Не указан файл стенда: после --bench нужно имя файла");
const QString NoDriverClass = QStringLiteral("Не указан класс драйвера: после --driver-class нужно имя класса");
} // namespace

TCommandLine ParseCommandLine(const QStringList &AArguments)
{
    const QString Program =
        AArguments.isEmpty() ? QStringLiteral("FiscalWizard") : QFileInfo(AArguments.first()).fileName();
    const TOptions Options;
    QCommandLineParser Parser;
    // "-bench FILE" and "-help" are read as their long forms.
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Parser.addOptions(Options.All());
    if (!Parser.parse(AArguments)) {
        const QStringList Unknown = Parser.unknownOptionNames();
        if (Unknown.isEmpty()) // an option with a value lacks it
            return Refused(Program,
                           Parser.errorText().contains(QStringLiteral("driver-class")) ? NoDriverClass : NoBenchFile);
        const QString &Name = Unknown.first();
        return Refused(Program, QStringLiteral("Неизвестный параметр командной строки: ")
                                    + (Name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + Name);
    }
    if (!Parser.positionalArguments().isEmpty())
        return Refused(Program,
                       QStringLiteral("Лишний аргумент командной строки: ") + Parser.positionalArguments().first());

    TCommandLine Result;
    if (Parser.isSet(Options.Help)) {
        Result.Action = TCommandLine::ShowHelp;
        Result.Text = HelpText(Program, Options);
    } else if (Parser.isSet(Options.Version)) {
        Result.Action = TCommandLine::ShowVersion;
        Result.Text = TfmMain::BaseCaption() + u'\n';
    } else {
        if (Parser.isSet(Options.Bench)) {
            Result.BenchFile = Parser.value(Options.Bench);
            if (Result.BenchFile.isEmpty())
                return Refused(Program, NoBenchFile);
        }
        Result.Virtual = Parser.isSet(Options.Virtual);
        if (Parser.isSet(Options.DriverClass)) {
            Result.DriverClass = Parser.value(Options.DriverClass).trimmed();
            if (Result.DriverClass.isEmpty())
                return Refused(Program, NoDriverClass);
            // One driver or the other: a registration must never land on a register other than meant.
            if (Result.Virtual || !Result.BenchFile.isEmpty())
                return Refused(Program, QStringLiteral("--driver-class нельзя указать вместе с --bench или --virtual"));
        }
    }
    return Result;
}

QStringList ProgramArguments(int argc, char **argv)
{
    QStringList Result;
    for (int I = 0; I < argc; ++I)
        Result.append(QString::fromLocal8Bit(argv[I]));
    return Result;
}

QStringList WithoutToolkitOptions(const QStringList &AArguments)
{
    QStringList Result;
    for (qsizetype I = 0; I < AArguments.size(); ++I) {
        const QString &Argument = AArguments[I];
        if (I > 0 && Argument == QStringLiteral("--")) { // the rest are no options
            Result += AArguments.mid(I);
            break;
        }
        if (I == 0 || !Argument.startsWith(u'-')) {
            Result.append(Argument);
            continue;
        }
        QString Name = Argument.mid(Argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype Equals = Name.indexOf(u'=');
        const bool Joined = Equals >= 0;
        if (Joined)
            Name.truncate(Equals);
        bool Taken = false;
        for (const char *Option : ToolkitOptionsWithValue) {
            if (Name == QLatin1String(Option)) {
                Taken = true;
                if (!Joined && I + 1 < AArguments.size())
                    ++I; // its value
            }
        }
        for (const char *Option : ToolkitFlags)
            Taken = Taken || (!Joined && Name == QLatin1String(Option));
        if (!Taken)
            Result.append(Argument);
    }
    return Result;
}

int ReportCommandLine(const TCommandLine &ACommandLine)
{
    if (ACommandLine.Action == TCommandLine::Run)
        return -1;
    const bool Refused = ACommandLine.Action == TCommandLine::Refuse;
    QString Text = ACommandLine.Text;
    if (!Text.endsWith(u'\n'))
        Text += u'\n';
    WriteText(Refused ? stderr : stdout, Text);
    return Refused ? 1 : 0;
}
