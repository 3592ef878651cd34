#pragma once
// The program's command line: --help, --version, --bench FILE (the virtual register's bench),
// --virtual (the virtual register with its default bench) and --driver-class CLASS (the installed
// driver's automation class).

#include <QString>
#include <QStringList>

struct TCommandLine
{
    enum TAction
    {
        Run,
        ShowHelp,
        ShowVersion,
        Refuse
    };
    TAction Action = Run;
    // The bench file of --bench; empty for the default bench.
    QString BenchFile;
    // --virtual: the virtual register, also where the installed driver is the default.
    bool Virtual = false;
    // The class of --driver-class; empty when not given.
    QString DriverClass;
    // The help or the version text, or why the command line is refused.
    QString Text;
};

// AArguments as the application object gives them (its own options taken out), the program
// first.
TCommandLine ParseCommandLine(const QStringList &AArguments);

// The arguments of main as strings, before any application object exists.
QStringList ProgramArguments(int argc, char **argv);

// AArguments without the options the window system's application object takes for itself
// (-platform NAME, -style NAME, -reverse ...), so that the line can be answered before that
// object exists, also where no display can be opened.
QStringList WithoutToolkitOptions(const QStringList &AArguments);

// Prints the help or the version (standard output) or the refusal (error output) and gives the
// program's exit code; nothing and -1 for Run.
int ReportCommandLine(const TCommandLine &ACommandLine);
