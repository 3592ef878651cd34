#include "core/CommandLine.h"

#include "core/fmuMain.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {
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

int ReportCommandLine(const TCommandLine &ACommandLine)
{
    if (ACommandLine.Action == TCommandLine::Run)
        return -1;
    const bool Refused = ACommandLine.Action == TCommandLine::Refuse;
    QString Text = ACommandLine.Text;
    if (!Text.endsWith(u'\n'))
        Text += u'\n';
    std::FILE *Stream = Refused ? stderr : stdout;
    std::fputs(Text.toLocal8Bit().constData(), Stream);
    std::fflush(Stream);
    return Refused ? 1 : 0;
}
