// The bench file: reading (strict, with Russian messages) and writing.

#include "emulator/VirtualBench.h"

#include "device/TextUtils.h"
#include "device/untUtils2.h"
#include "emulator/VirtualBenchPrivate.h"
#include "files/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

QString ParseErrorText(QJsonParseError::ParseError AError)
{
    switch (AError) {
    case QJsonParseError::NoError:
        return QString();
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("нет запятой между параметрами или объект не закрыт скобкой \"}\"");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("нет двоеточия после имени параметра");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("список не закрыт скобкой \"]\"");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("нет запятой между значениями");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("недопустимое значение");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("файл обрывается на числе");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("недопустимое число");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("недопустимая escape-последовательность в строке");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("текст не в кодировке UTF-8");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("строка не закрыта кавычкой");
    case QJsonParseError::MissingObject:
        return QStringLiteral("ожидался объект");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("слишком глубокая вложенность");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("файл слишком велик");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("лишний текст после конца данных");
    }
    return QStringLiteral("ошибка синтаксиса JSON");
}

// A bench file is a small text: anything bigger is not one (and /dev/zero would never end).
constexpr qint64 MaxBenchFileSize = 64 * 1024 * 1024;
constexpr double MinTimeScale = 0.000001;
constexpr double MaxTimeScale = 1000;

// Reads values with type and range checks; keeps the first problem found.
class TReader
{
public:
    QString Problem;

    bool Failed() const { return !Problem.isEmpty(); }

    void Fail(const QString &APath, const QString &AText)
    {
        // A key or a value of the file is quoted shortened: a huge one would hold the box.
        const QString Text = ElidedText(AText, 3 * QuotedValueLimit);
        if (Problem.isEmpty())
            Problem = APath.isEmpty()
                          ? Text
                          : QStringLiteral("параметр \"") + ElidedText(APath) + QStringLiteral("\": ") + Text;
    }

    static QString Join(const QString &APath, const QString &AKey)
    {
        return APath.isEmpty() ? AKey : APath + QLatin1Char('.') + AKey;
    }

    void CheckKeys(const QJsonObject &AObject, const QString &APath, const QStringList &AAllowed)
    {
        for (auto It = AObject.begin(); It != AObject.end(); ++It)
            if (!AAllowed.contains(It.key()))
                Fail(Join(APath, It.key()), QStringLiteral("неизвестный параметр"));
    }

    QJsonObject Object(const QJsonValue &AValue, const QString &APath)
    {
        if (!AValue.isObject()) {
            Fail(APath, QStringLiteral("ожидался объект { ... }"));
            return QJsonObject();
        }
        return AValue.toObject();
    }

    QJsonArray Array(const QJsonObject &AObject, const QString &AKey, const QString &APath)
    {
        const QJsonValue V = AObject.value(AKey);
        if (V.isUndefined())
            return QJsonArray();
        if (!V.isArray()) {
            Fail(Join(APath, AKey), QStringLiteral("ожидался список [ ... ]"));
            return QJsonArray();
        }
        return V.toArray();
    }

    qint64 Int(const QJsonObject &AObject, const QString &AKey, const QString &APath, qint64 ADefault, qint64 AMin,
               qint64 AMax, bool ARequired = false)
    {
        const QJsonValue V = AObject.value(AKey);
        if (V.isUndefined()) {
            if (ARequired)
                Fail(Join(APath, AKey), QStringLiteral("параметр обязателен"));
            return ADefault;
        }
        return IntValue(V, Join(APath, AKey), ADefault, AMin, AMax);
    }

    qint64 IntValue(const QJsonValue &V, const QString &APath, qint64 ADefault, qint64 AMin, qint64 AMax)
    {
        const double D = V.toDouble();
        if (!V.isDouble() || !std::isfinite(D) || D != std::trunc(D)) {
            Fail(APath, QStringLiteral("ожидалось целое число"));
            return ADefault;
        }
        // Compared before the conversion: a number beyond the integer range has no integer.
        if (D < double(AMin) || D > double(AMax)) {
            Fail(APath, QStringLiteral("число %1 вне допустимых пределов %2..%3")
                            .arg(QString::number(D, 'g', 16))
                            .arg(AMin)
                            .arg(AMax));
            return ADefault;
        }
        return qint64(D);
    }

    // A baud rate the driver has a code for.
    int Baudrate(const QJsonObject &AObject, const QString &AKey, const QString &APath, int ADefault)
    {
        const int Rate = int(Int(AObject, AKey, APath, ADefault, 0, 10000000));
        if (!Failed() && !TOrmelBaudrate::IsSupported(Rate))
            Fail(Join(APath, AKey), QStringLiteral("скорость %1 не поддерживается").arg(Rate));
        return Rate;
    }

    double Number(const QJsonObject &AObject, const QString &AKey, const QString &APath, double ADefault, double AMin,
                  double AMax)
    {
        const QJsonValue V = AObject.value(AKey);
        if (V.isUndefined())
            return ADefault;
        if (!V.isDouble() || !(V.toDouble() > 0)) {
            Fail(Join(APath, AKey), QStringLiteral("ожидалось положительное число"));
            return ADefault;
        }
        if (V.toDouble() < AMin || V.toDouble() > AMax) {
            Fail(Join(APath, AKey), QStringLiteral("число %1 вне допустимых пределов %2..%3")
                                        .arg(QString::number(V.toDouble(), 'g', 16), QString::number(AMin, 'f', 6),
                                             QString::number(AMax)));
            return ADefault;
        }
        return V.toDouble();
    }

    QString Str(const QJsonObject &AObject, const QString &AKey, const QString &APath,
                const QString &ADefault = QString(), bool ARequired = false)
    {
        const QJsonValue V = AObject.value(AKey);
        if (V.isUndefined()) {
            if (ARequired)
                Fail(Join(APath, AKey), QStringLiteral("параметр обязателен"));
            return ADefault;
        }
        if (!V.isString()) {
            Fail(Join(APath, AKey), QStringLiteral("ожидалась строка в кавычках"));
            return ADefault;
        }
        return V.toString();
    }

    bool Bool(const QJsonObject &AObject, const QString &AKey, const QString &APath, bool ADefault)
    {
        const QJsonValue V = AObject.value(AKey);
        if (V.isUndefined())
            return ADefault;
        if (!V.isBool()) {
            Fail(Join(APath, AKey), QStringLiteral("ожидалось true или false"));
            return ADefault;
        }
        return V.toBool();
    }

    QDate Date(const QJsonObject &AObject, const QString &AKey, const QString &APath, const QDate &ADefault)
    {
        const QString S = Str(AObject, AKey, APath);
        if (S.isEmpty())
            return ADefault;
        const QDate D = QDate::fromString(S, Qt::ISODate);
        if (!D.isValid())
            Fail(Join(APath, AKey), QStringLiteral("ожидалась дата вида 2018-03-05"));
        return D.isValid() ? D : ADefault;
    }

    QDateTime DateTime(const QJsonObject &AObject, const QString &AKey, const QString &APath, bool ARequired)
    {
        const QString S = Str(AObject, AKey, APath, QString(), ARequired);
        if (S.isEmpty())
            return QDateTime();
        const QDateTime D = QDateTime::fromString(S, Qt::ISODate);
        if (!D.isValid())
            Fail(Join(APath, AKey), QStringLiteral("ожидались дата и время вида 2018-03-05T14:07:00"));
        return D;
    }
};

// A serial number as the file gives it: empty (not set) or at most AMaxDigits digits.
bool IsSerialText(const QString &AText, int AMaxDigits)
{
    return AText.size() <= AMaxDigits && (AText.isEmpty() || IsDigits(AText));
}

bool IsAddress(const QString &AText)
{
    const QStringList Parts = AText.split(QLatin1Char('.'));
    if (Parts.size() != 4)
        return false;
    for (const QString &P : Parts) {
        bool Ok = false;
        const int V = P.toInt(&Ok);
        if (!Ok || V < 0 || V > 255 || !IsDigits(P))
            return false;
    }
    return true;
}

// "table.row.field", the key of a field in "tables".
QString TableKeyText(int ATable, int ARow, int AField)
{
    return QStringLiteral("%1.%2.%3").arg(ATable).arg(ARow).arg(AField);
}

bool ParseTableKey(const QString &AKey, int *ATable, int *ARow, int *AField)
{
    const QStringList Parts = AKey.split(QLatin1Char('.'));
    if (Parts.size() != 3)
        return false;
    bool Ok1 = false, Ok2 = false, Ok3 = false;
    *ATable = Parts[0].toInt(&Ok1);
    *ARow = Parts[1].toInt(&Ok2);
    *AField = Parts[2].toInt(&Ok3);
    return Ok1 && Ok2 && Ok3;
}

const QStringList DocumentKinds = {QStringLiteral("registration"), QStringLiteral("reregistration"),
                                   QStringLiteral("closeArchive")};
const QStringList FNStates = {QStringLiteral("notRegistered"), QStringLiteral("registered"),
                              QStringLiteral("archiveClosed")};

QJsonValue VariantToJson(const QVariant &AValue)
{
    if (AValue.typeId() == QMetaType::QString)
        return AValue.toString();
    return double(AValue.toLongLong());
}

// Each part of the file has its reader and, after it, its writer, which writes what the reader
// reads under the same keys.

void ReadTables(TReader &AReader, const QJsonValue &AValue, const QString &APath, TVirtualRegister &R)
{
    const QJsonObject Tables = AReader.Object(AValue, APath);
    for (auto It = Tables.begin(); It != Tables.end() && !AReader.Failed(); ++It) {
        const QString Path = APath + QLatin1Char('.') + It.key();
        int T = 0, Row = 0, F = 0;
        if (!ParseTableKey(It.key(), &T, &Row, &F)) {
            AReader.Fail(Path, QStringLiteral("ожидался адрес поля вида \"таблица.ряд.поле\", например \"14.1.7\""));
            return;
        }
        const TVirtualTable *Table = R.Model.Table(T);
        if (!Table) {
            AReader.Fail(Path, QStringLiteral("у модели \"%1\" нет таблицы %2").arg(R.Model.Key).arg(T));
            return;
        }
        if (Row < 1 || Row > Table->RowCount) {
            AReader.Fail(Path, QStringLiteral("в таблице %1 нет ряда %2").arg(T).arg(Row));
            return;
        }
        const TVirtualField *Field = Table->Field(F);
        if (!Field) {
            AReader.Fail(Path, QStringLiteral("в таблице %1 нет поля %2").arg(T).arg(F));
            return;
        }
        if (VirtualRegisterLogic::IsComputedField(R, T, F)) {
            AReader.Fail(Path, QStringLiteral("значение поля вычисляет сам регистр (заводской номер ККТ задается "
                                              "параметром \"serial\")"));
            return;
        }
        if (Field->IsString) {
            if (!It.value().isString()) {
                AReader.Fail(Path, QStringLiteral("поле строковое, ожидалась строка в кавычках"));
                return;
            }
            const QString S = It.value().toString();
            if (S.size() > Field->Size) {
                AReader.Fail(Path, QStringLiteral("строка длиннее %1 символов").arg(Field->Size));
                return;
            }
            R.Values[TVirtualRegister::TableKey(T, Row, F)] = S;
            if (Field->Secret)
                R.FileSecrets[TVirtualRegister::TableKey(T, Row, F)] = S;
        } else {
            const qint64 N = AReader.IntValue(It.value(), Path, 0, Field->Min, Field->Max);
            R.Values[TVirtualRegister::TableKey(T, Row, F)] = N;
        }
    }
}

QJsonObject WriteTables(const TVirtualRegister &R)
{
    QJsonObject Tables;
    for (const TVirtualTable &T : R.Model.Tables)
        for (int Row = 1; Row <= T.RowCount; ++Row)
            for (const TVirtualField &F : T.Fields) {
                if (VirtualRegisterLogic::IsComputedField(R, T.Number, F.Number))
                    continue;
                const quint64 Key = TVirtualRegister::TableKey(T.Number, Row, F.Number);
                const QJsonValue Value = VariantToJson(R.Values.value(Key));
                // A password typed in the wizard stays out of the file, as out of the log; the
                // file's own, while nobody changed it, goes back.
                if (F.Secret && !(R.FileSecrets.contains(Key) && VariantToJson(R.FileSecrets.value(Key)) == Value))
                    continue;
                // A value the register starts with anyway is left out: the file stays small.
                if (Value == VariantToJson(F.Default) && !R.FileSecrets.contains(Key))
                    continue;
                Tables[TableKeyText(T.Number, Row, F.Number)] = Value;
            }
    return Tables;
}

TVirtualDocument ReadDocument(TReader &AReader, const QJsonValue &AValue, const QString &APath)
{
    TVirtualDocument D;
    const QJsonObject O = AReader.Object(AValue, APath);
    AReader.CheckKeys(O, APath,
                      {"number", "kind", "dateTime", "fiscalSign", "reportType", "inn", "rnm", "taxType", "workMode",
                       "reasonCode", "ffd", "tags"});
    D.Number = int(AReader.Int(O, "number", APath, 0, 1, 99999999, true));
    const QString Kind = AReader.Str(O, "kind", APath, QString(), true);
    if (!AReader.Failed() && !DocumentKinds.contains(Kind))
        AReader.Fail(TReader::Join(APath, "kind"), QStringLiteral("неизвестный вид документа \"%1\" (допустимы: %2)")
                                                       .arg(Kind, DocumentKinds.join(QStringLiteral(", "))));
    D.Kind = TVirtualDocument::TKind(qMax(0, int(DocumentKinds.indexOf(Kind))));
    D.DateTime = AReader.DateTime(O, "dateTime", APath, true);
    D.FiscalSign = AReader.Str(O, "fiscalSign", APath);
    D.ReportType = int(AReader.Int(O, "reportType", APath, 0, 0, 255));
    D.INN = AReader.Str(O, "inn", APath);
    D.RNM = AReader.Str(O, "rnm", APath);
    D.TaxType = int(AReader.Int(O, "taxType", APath, 0, 0, 255));
    D.WorkMode = int(AReader.Int(O, "workMode", APath, 0, 0, 255));
    D.ReasonCode = int(AReader.Int(O, "reasonCode", APath, 0, 0, 255));
    D.FFD = int(AReader.Int(O, "ffd", APath, -1, 0, 255));
    const QJsonValue Tags = O.value("tags");
    if (!Tags.isUndefined()) {
        const QJsonObject T = AReader.Object(Tags, TReader::Join(APath, "tags"));
        for (auto It = T.begin(); It != T.end(); ++It) {
            bool Ok = false;
            const int Tag = It.key().toInt(&Ok);
            const QString Path = TReader::Join(APath, "tags." + It.key());
            if (!Ok || Tag <= 0) {
                AReader.Fail(Path, QStringLiteral("номер тега должен быть числом"));
                break;
            }
            if (It.value().isString())
                D.Tags.insert(Tag, It.value().toString());
            else
                D.Tags.insert(Tag, AReader.IntValue(It.value(), Path, 0, 0, 0xFFFFFFFFLL));
        }
    }
    return D;
}

QJsonObject WriteDocument(const TVirtualDocument &D)
{
    QJsonObject O;
    O["number"] = D.Number;
    O["kind"] = DocumentKinds[int(D.Kind)];
    O["dateTime"] = D.DateTime.toString(Qt::ISODate);
    O["fiscalSign"] = D.FiscalSign;
    if (D.Kind != TVirtualDocument::CloseArchive) {
        O["reportType"] = D.ReportType;
        O["inn"] = D.INN;
        O["rnm"] = D.RNM;
        O["taxType"] = D.TaxType;
        O["workMode"] = D.WorkMode;
        O["reasonCode"] = D.ReasonCode;
        if (D.FFD >= 0)
            O["ffd"] = D.FFD;
        QJsonObject Tags;
        for (auto It = D.Tags.begin(); It != D.Tags.end(); ++It)
            Tags[QString::number(It.key())] = VariantToJson(It.value());
        if (!Tags.isEmpty())
            O["tags"] = Tags;
    }
    return O;
}

void ReadFN(TReader &AReader, const QJsonValue &AValue, const QString &APath, TVirtualFiscalStorage &FN)
{
    const QJsonObject O = AReader.Object(AValue, APath);
    AReader.CheckKeys(O, APath,
                      {"serial", "version", "state", "lastDocument", "shift", "shiftOpen", "unsent", "documents",
                       "validUntil", "firstUnsent", "urgentReplacement", "memoryNearlyFull"});
    FN.Serial = AReader.Str(O, "serial", APath, FN.Serial);
    if (!IsSerialText(FN.Serial, 16))
        AReader.Fail(TReader::Join(APath, "serial"), QStringLiteral("ожидалось не более 16 цифр"));
    FN.Version = AReader.Str(O, "version", APath, FN.Version);
    const QString State = AReader.Str(O, "state", APath, FNStates[0]);
    if (!FNStates.contains(State))
        AReader.Fail(TReader::Join(APath, "state"), QStringLiteral("неизвестное состояние ФН \"%1\" (допустимы: %2)")
                                                        .arg(State, FNStates.join(QStringLiteral(", "))));
    FN.State = TFNState(qMax(0, int(FNStates.indexOf(State))));
    FN.Shift = int(AReader.Int(O, "shift", APath, 0, 0, 99999));
    FN.ShiftOpen = AReader.Bool(O, "shiftOpen", APath, false);
    FN.Unsent = int(AReader.Int(O, "unsent", APath, 0, 0, 99999));
    const QJsonArray Docs = AReader.Array(O, "documents", APath);
    int Max = 0;
    QSet<int> Numbers;
    for (int I = 0; I < Docs.size() && !AReader.Failed(); ++I) {
        const QString Path = TReader::Join(APath, QStringLiteral("documents[%1]").arg(I));
        TVirtualDocument D = ReadDocument(AReader, Docs[I], Path);
        if (Numbers.contains(D.Number))
            AReader.Fail(Path, QStringLiteral("документ с номером %1 уже есть").arg(D.Number));
        Numbers.insert(D.Number);
        Max = qMax(Max, D.Number);
        FN.Documents.append(D);
    }
    FN.LastDocument = int(AReader.Int(O, "lastDocument", APath, Max, 0, 99999999));
    if (FN.LastDocument < Max)
        AReader.Fail(TReader::Join(APath, "lastDocument"),
                     QStringLiteral("меньше номера документа %1 из списка").arg(Max));
    // The storage's life; the first unsent document is by default the oldest of the unsent ones.
    FN.ValidUntil = AReader.Date(O, "validUntil", APath, FN.ValidUntil);
    FN.FirstUnsent = AReader.DateTime(O, "firstUnsent", APath, false);
    for (const TVirtualDocument &D : std::as_const(FN.Documents))
        if (!FN.FirstUnsent.isValid() && FN.Unsent > 0 && D.Number == FN.LastDocument - FN.Unsent + 1)
            FN.FirstUnsent = D.DateTime;
    FN.UrgentReplacement = AReader.Bool(O, "urgentReplacement", APath, false);
    FN.MemoryNearlyFull = AReader.Bool(O, "memoryNearlyFull", APath, false);
}

QJsonObject WriteFN(const TVirtualFiscalStorage &FN)
{
    QJsonObject O;
    O["serial"] = FN.Serial;
    O["version"] = FN.Version;
    O["state"] = FNStates[int(FN.State)];
    O["lastDocument"] = FN.LastDocument;
    O["shift"] = FN.Shift;
    O["shiftOpen"] = FN.ShiftOpen;
    O["unsent"] = FN.Unsent;
    QJsonArray Docs;
    for (const TVirtualDocument &D : FN.Documents)
        Docs.append(WriteDocument(D));
    O["documents"] = Docs;
    O["validUntil"] = FN.ValidUntil.toString(Qt::ISODate);
    if (FN.FirstUnsent.isValid())
        O["firstUnsent"] = FN.FirstUnsent.toString(Qt::ISODate);
    O["urgentReplacement"] = FN.UrgentReplacement;
    O["memoryNearlyFull"] = FN.MemoryNearlyFull;
    return O;
}

void ReadNetwork(TReader &AReader, const QJsonValue &AValue, const QString &APath, TVirtualNetwork &N)
{
    const QJsonObject O = AReader.Object(AValue, APath);
    AReader.CheckKeys(O, APath, {"dhcpAddress", "dhcpDelayMs", "connected", "ofdReachable", "ofdSendDelayMs"});
    N.DhcpAddress = AReader.Str(O, "dhcpAddress", APath, N.DhcpAddress);
    if (!IsAddress(N.DhcpAddress))
        AReader.Fail(TReader::Join(APath, "dhcpAddress"), QStringLiteral("ожидался IP адрес вида 192.168.1.10"));
    N.DhcpDelay = AReader.Int(O, "dhcpDelayMs", APath, N.DhcpDelay, -1, 86400000);
    N.Connected = AReader.Bool(O, "connected", APath, N.Connected);
    N.OfdReachable = AReader.Bool(O, "ofdReachable", APath, N.OfdReachable);
    N.OfdSendDelay = AReader.Int(O, "ofdSendDelayMs", APath, N.OfdSendDelay, -1, 86400000);
}

QJsonObject WriteNetwork(const TVirtualNetwork &N)
{
    return QJsonObject{{"dhcpAddress", N.DhcpAddress},
                       {"dhcpDelayMs", double(N.DhcpDelay)},
                       {"connected", N.Connected},
                       {"ofdReachable", N.OfdReachable},
                       {"ofdSendDelayMs", double(N.OfdSendDelay)}};
}

TVirtualRegister ReadRegister(TReader &AReader, const QJsonValue &AValue, const QString &APath, int *AComNumber)
{
    const QJsonObject O = AReader.Object(AValue, APath);
    AReader.CheckKeys(O, APath, {"id",          "model",         "uModel",  "description", "serial", "softDate",
                                 "softVersion", "adminPassword", "powered", "baudRate",    "com",    "tcpAddress",
                                 "tcpPort",     "paperOut",      "fonts",   "tables",      "fn",     "network",
                                 "tape",        "clockOffset",   "tcpHeld"});
    const QString Id = AReader.Str(O, "id", APath, QString(), true);
    if (!AReader.Failed() && Id.trimmed().isEmpty())
        AReader.Fail(TReader::Join(APath, "id"), QStringLiteral("имя регистра не может быть пустым"));
    const QString ModelKey = AReader.Str(O, "model", APath, QString(), true);
    if (AReader.Failed())
        return TVirtualRegister();
    if (!FindVirtualModel(ModelKey)) {
        QStringList Known;
        for (const TVirtualModel &M : VirtualModels())
            Known.append(M.Key);
        AReader.Fail(
            TReader::Join(APath, "model"),
            QStringLiteral("неизвестная модель \"%1\" (известны: %2)").arg(ModelKey, Known.join(QStringLiteral(", "))));
        return TVirtualRegister();
    }
    TVirtualRegister R = MakeVirtualRegister(Id, ModelKey);
    R.UModel = int(AReader.Int(O, "uModel", APath, R.UModel, 0, 255));
    R.Description = AReader.Str(O, "description", APath, R.Description);
    R.Serial = AReader.Str(O, "serial", APath);
    if (!IsSerialText(R.Serial, 20))
        AReader.Fail(TReader::Join(APath, "serial"), QStringLiteral("ожидалось не более 20 цифр"));
    R.SoftDate = AReader.Date(O, "softDate", APath, R.SoftDate);
    R.SoftVersion = AReader.Str(O, "softVersion", APath, R.SoftVersion);
    R.AdminPassword = int(AReader.Int(O, "adminPassword", APath, R.AdminPassword, 0, 99999999));
    R.Powered = AReader.Bool(O, "powered", APath, true);
    R.Baudrate = AReader.Baudrate(O, "baudRate", APath, 115200);
    *AComNumber = int(AReader.Int(O, "com", APath, 0, 1, 255));
    R.TcpAddress = AReader.Str(O, "tcpAddress", APath);
    R.TcpPort = int(AReader.Int(O, "tcpPort", APath, 0, 1, 65535, !R.TcpAddress.isEmpty()));
    if (!R.TcpAddress.isEmpty() && !IsAddress(R.TcpAddress))
        AReader.Fail(TReader::Join(APath, "tcpAddress"), QStringLiteral("ожидался IP адрес вида 127.0.0.1"));
    R.PaperOut = AReader.Bool(O, "paperOut", APath, false);
    R.ClockOffset = AReader.Int(O, "clockOffset", APath, 0, -3650LL * 86400, 3650LL * 86400) * 1000;
    R.TcpHeld = AReader.Bool(O, "tcpHeld", APath, false);
    const QJsonArray Fonts = AReader.Array(O, "fonts", APath);
    if (!Fonts.isEmpty()) {
        R.Model.Fonts.clear();
        for (int I = 0; I < Fonts.size() && !AReader.Failed(); ++I) {
            const QString Path = TReader::Join(APath, QStringLiteral("fonts[%1]").arg(I));
            const QJsonObject F = AReader.Object(Fonts[I], Path);
            AReader.CheckKeys(F, Path, {"printWidth", "charWidth"});
            TVirtualFont Font;
            Font.PrintWidth = int(AReader.Int(F, "printWidth", Path, 0, 0, 10000, true));
            Font.CharWidth = int(AReader.Int(F, "charWidth", Path, 0, 0, 1000, true));
            R.Model.Fonts.append(Font);
        }
    }
    if (O.contains("tables") && !AReader.Failed())
        ReadTables(AReader, O.value("tables"), TReader::Join(APath, "tables"), R);
    if (O.contains("fn") && !AReader.Failed())
        ReadFN(AReader, O.value("fn"), TReader::Join(APath, "fn"), R.FN);
    if (O.contains("network") && !AReader.Failed())
        ReadNetwork(AReader, O.value("network"), TReader::Join(APath, "network"), R.Network);
    const QJsonArray Tape = AReader.Array(O, "tape", APath);
    for (int I = 0; I < Tape.size(); ++I) {
        if (!Tape[I].isString()) {
            AReader.Fail(TReader::Join(APath, QStringLiteral("tape[%1]").arg(I)),
                         QStringLiteral("ожидалась строка в кавычках"));
            break;
        }
        R.Tape.append(Tape[I].toString());
    }
    return R;
}

// The register's port is written with the ports ("com" of a register is the reader's shortcut).
QJsonObject WriteRegister(const TVirtualRegister &R)
{
    QJsonObject O;
    O["id"] = R.Id;
    O["model"] = R.Model.Key;
    O["uModel"] = R.UModel;
    O["description"] = R.Description;
    O["serial"] = R.PendingSerial.isEmpty() ? R.Serial : R.PendingSerial; // in force after a restart
    O["softDate"] = R.SoftDate.toString(Qt::ISODate);
    O["softVersion"] = R.SoftVersion;
    O["adminPassword"] = R.AdminPassword;
    O["powered"] = R.Powered;
    O["baudRate"] = R.Baudrate;
    if (!R.TcpAddress.isEmpty()) {
        O["tcpAddress"] = R.TcpAddress;
        O["tcpPort"] = R.TcpPort;
    }
    O["paperOut"] = R.PaperOut;
    if (R.ClockOffset != 0)
        O["clockOffset"] = double(R.ClockOffset / 1000);
    if (R.TcpHeld)
        O["tcpHeld"] = true;
    QJsonArray Fonts;
    for (const TVirtualFont &F : R.Model.Fonts)
        Fonts.append(QJsonObject{{"printWidth", F.PrintWidth}, {"charWidth", F.CharWidth}});
    O["fonts"] = Fonts;
    O["tables"] = WriteTables(R);
    O["fn"] = WriteFN(R.FN);
    O["network"] = WriteNetwork(R.Network);
    O["tape"] = QJsonArray::fromStringList(R.Tape);
    return O;
}

TVirtualPort ReadPort(TReader &AReader, const QJsonValue &AValue, const QString &APath)
{
    const QJsonObject O = AReader.Object(AValue, APath);
    AReader.CheckKeys(O, APath, {"com", "name", "register", "held"});
    TVirtualPort P;
    P.ComNumber = int(AReader.Int(O, "com", APath, 0, 1, 255, true));
    P.FriendlyName = AReader.Str(O, "name", APath, DefaultVirtualPortName(P.ComNumber));
    P.RegisterId = AReader.Str(O, "register", APath);
    P.Held = AReader.Bool(O, "held", APath, false);
    return P;
}

QJsonObject WritePort(const TVirtualPort &P)
{
    QJsonObject O;
    O["com"] = P.ComNumber;
    O["name"] = P.FriendlyName;
    if (!P.RegisterId.isEmpty())
        O["register"] = P.RegisterId;
    if (P.Held)
        O["held"] = true;
    return O;
}

void ReadDriver(TReader &AReader, const QJsonValue &AValue, TVirtualDriverSettings &S, bool &AInstalled)
{
    const QString P = QStringLiteral("driver");
    const QJsonObject O = AReader.Object(AValue, P);
    AReader.CheckKeys(O, P,
                      {"installed", "version", "connectionType", "comNumber", "baudRate", "timeout", "computerName",
                       "tcpPort", "tcpConnectionTimeout", "password", "sysAdminPassword"});
    AInstalled = AReader.Bool(O, "installed", P, true);
    const QString Version = AReader.Str(O, "version", P);
    if (!Version.isEmpty()) {
        const QStringList Parts = Version.split(QLatin1Char('.'));
        bool Ok = Parts.size() == 4;
        int N[4] = {0, 0, 0, 0};
        for (int I = 0; Ok && I < 4; ++I)
            N[I] = Parts[I].toInt(&Ok);
        if (!Ok)
            AReader.Fail(TReader::Join(P, "version"), QStringLiteral("ожидалась версия вида 4.13.0.594"));
        S.MajorVersion = N[0];
        S.MinorVersion = N[1];
        S.Release = N[2];
        S.Build = N[3];
    }
    S.ConnectionType =
        int(AReader.Int(O, "connectionType", P, S.ConnectionType, OrmelConnectionSerial, OrmelConnectionTcp));
    if (S.ConnectionType != OrmelConnectionSerial && S.ConnectionType != OrmelConnectionTcp)
        AReader.Fail(TReader::Join(P, "connectionType"), QStringLiteral("ожидалось 0 (COM-порт) или 6 (TCP)"));
    S.ComNumber = int(AReader.Int(O, "comNumber", P, S.ComNumber, 1, 255));
    S.BaudRate =
        TOrmelBaudrate::BaudrateToCode(AReader.Baudrate(O, "baudRate", P, TOrmelBaudrate::CodeToBaudrate(S.BaudRate)));
    S.Timeout = int(AReader.Int(O, "timeout", P, S.Timeout, 1, 600000));
    S.ComputerName = AReader.Str(O, "computerName", P, S.ComputerName);
    S.TCPPort = int(AReader.Int(O, "tcpPort", P, S.TCPPort, 0, 65535));
    S.TCPConnectionTimeout = int(AReader.Int(O, "tcpConnectionTimeout", P, S.TCPConnectionTimeout, 0, 600000));
    S.Password = int(AReader.Int(O, "password", P, S.Password, 0, 99999999));
    S.SysAdminPassword = int(AReader.Int(O, "sysAdminPassword", P, S.SysAdminPassword, 0, 99999999));
}

QJsonObject WriteDriver(const TVirtualDriverSettings &S, bool AInstalled)
{
    QJsonObject O;
    O["installed"] = AInstalled;
    O["version"] = QStringLiteral("%1.%2.%3.%4").arg(S.MajorVersion).arg(S.MinorVersion).arg(S.Release).arg(S.Build);
    O["connectionType"] = S.ConnectionType;
    O["comNumber"] = S.ComNumber;
    O["baudRate"] = TOrmelBaudrate::CodeToBaudrate(S.BaudRate);
    O["timeout"] = S.Timeout;
    O["computerName"] = S.ComputerName;
    O["tcpPort"] = S.TCPPort;
    O["tcpConnectionTimeout"] = S.TCPConnectionTimeout;
    O["password"] = S.Password;
    O["sysAdminPassword"] = S.SysAdminPassword;
    return O;
}

// Control characters of the file's strings, written as the file writes them (\u0000), so that
// a message quoting such a string is shown and printed whole.
QString Visible(const QString &AText)
{
    QString Result;
    Result.reserve(AText.size());
    for (QChar C : AText) {
        if (IsLineBreakOrControl(C))
            Result += QStringLiteral("\\u") + QString::number(C.unicode(), 16).rightJustified(4, u'0');
        else
            Result += C;
    }
    return Result;
}

// What went wrong with a bench file: AWhat, the file's name and the problem.
QString BenchFileMessage(const QString &AWhat, const QString &AFileName, const QString &AProblem)
{
    const QString Name = AFileName.isEmpty() ? QStringLiteral("(без имени)") : AFileName;
    return AWhat + QStringLiteral(" \"") + Visible(ElidedText(Name, 2 * QuotedValueLimit)) + QStringLiteral("\": ")
           + Visible(ElidedText(AProblem, 4 * QuotedValueLimit));
}

QString BenchError(const QString &AFileName, const QString &AProblem)
{
    return BenchFileMessage(QStringLiteral("Ошибка в файле стенда"), AFileName, AProblem);
}

// The encoding of a file that is plainly not UTF-8, by its byte-order mark or the zero bytes
// of UTF-16 text; empty otherwise.
QString ForeignEncoding(const QByteArray &AData)
{
    if (AData.startsWith(QByteArray("\xFF\xFE\0\0", 4)) || AData.startsWith(QByteArray("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32");
    if (AData.startsWith("\xFF\xFE") || AData.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16");
    if (AData.size() >= 2 && (AData[0] == '\0') != (AData[1] == '\0'))
        return QStringLiteral("UTF-16");
    return QString();
}

// The path ("registers[0].model") of the first key that an object of the text gives twice, in
// one pass over well-formed JSON; empty when there is none. The JSON reader itself keeps the
// last of such keys and says nothing.
QString DuplicateKeyPath(const QByteArray &AJson)
{
    struct TLevel
    {
        bool IsObject = false;
        QString Path;
        QSet<QString> Keys;
        qsizetype Index = 0;  // the element of a list
        bool KeyNext = false; // in an object: the next string is a key
        QString LastKey;
    };
    QList<TLevel> Levels;
    const auto ChildPath = [&Levels]() {
        if (Levels.isEmpty())
            return QString();
        const TLevel &L = Levels.constLast();
        return L.IsObject ? TReader::Join(L.Path, L.LastKey) : L.Path + QStringLiteral("[%1]").arg(L.Index);
    };
    const qsizetype Size = AJson.size();
    for (qsizetype I = 0; I < Size; ++I) {
        const char C = AJson[I];
        if (C == '"') {
            const qsizetype Start = ++I;
            bool Escaped = false;
            for (; I < Size && AJson[I] != '"'; ++I)
                if (AJson[I] == '\\') {
                    Escaped = true;
                    ++I;
                }
            if (Levels.isEmpty() || !Levels.constLast().IsObject || !Levels.constLast().KeyNext)
                continue;
            const QByteArray Raw = AJson.mid(Start, I - Start);
            // A key with escapes is compared by what it says: "\u0061" is "a".
            const QString Key = Escaped ? QJsonDocument::fromJson("[\"" + Raw + "\"]").array().at(0).toString()
                                        : QString::fromUtf8(Raw);
            TLevel &L = Levels.last();
            L.KeyNext = false;
            L.LastKey = Key;
            if (L.Keys.contains(Key))
                return TReader::Join(L.Path, Key);
            L.Keys.insert(Key);
        } else if (C == '{' || C == '[') {
            TLevel L;
            L.IsObject = C == '{';
            L.KeyNext = L.IsObject;
            L.Path = ChildPath();
            Levels.append(std::move(L));
        } else if (C == '}' || C == ']') {
            if (!Levels.isEmpty())
                Levels.removeLast();
        } else if (C == ',' && !Levels.isEmpty()) {
            TLevel &L = Levels.last();
            if (L.IsObject)
                L.KeyNext = true;
            else
                ++L.Index;
        }
    }
    return QString();
}

} // namespace

bool TVirtualBench::LoadJson(const QByteArray &AJson, const QString &AFileName, QString *AError)
{
    const QString Encoding = ForeignEncoding(AJson);
    if (!Encoding.isEmpty()) {
        if (AError)
            *AError = BenchError(AFileName,
                                 QStringLiteral("файл в кодировке ") + Encoding + QStringLiteral(", а нужна UTF-8"));
        return false;
    }
    // A byte-order mark that an editor put in front of UTF-8 text is no part of the data.
    const QByteArray Json = AJson.startsWith("\xEF\xBB\xBF") ? AJson.mid(3) : AJson;
    QJsonParseError ParseError;
    const QJsonDocument Doc = QJsonDocument::fromJson(Json, &ParseError);
    if (ParseError.error != QJsonParseError::NoError) {
        const QByteArray Before = Json.left(ParseError.offset);
        const int Line = int(Before.count('\n')) + 1;
        const int Column = int(ParseError.offset - (Before.lastIndexOf('\n') + 1)) + 1;
        if (AError)
            *AError = BenchError(AFileName, QStringLiteral("строка %1, позиция %2: %3")
                                                .arg(Line)
                                                .arg(Column)
                                                .arg(ParseErrorText(ParseError.error)));
        return false;
    }
    TReader Reader;
    const QString Duplicate = DuplicateKeyPath(Json);
    if (!Duplicate.isEmpty())
        Reader.Fail(Duplicate, QStringLiteral("параметр задан дважды"));
    if (!Doc.isObject())
        Reader.Fail(QString(), QStringLiteral("ожидался объект JSON { ... }"));
    const QJsonObject Root = Doc.object();
    Reader.CheckKeys(Root, QString(), {"save", "timeScale", "clock", "driver", "ports", "registers"});

    TPrivate::TContents C;
    C.SaveRequested = Reader.Bool(Root, "save", QString(), false);
    // The simulated clock runs at real time divided by the scale: beyond these it overflows.
    C.Scale = Reader.Number(Root, "timeScale", QString(), 1.0, MinTimeScale, MaxTimeScale);
    C.Clock = Reader.DateTime(Root, "clock", QString(), false);
    if (Root.contains("driver") && !Reader.Failed())
        ReadDriver(Reader, Root.value("driver"), C.Settings, C.Installed);

    // Duplicates are found by hash, so that a bench of many registers loads in linear time.
    QHash<QString, int> ComOfRegister;
    QSet<QString> RegisterIds;
    QSet<QString> TcpAddresses;
    const QJsonArray Registers = Reader.Array(Root, "registers", QString());
    for (int I = 0; I < Registers.size() && !Reader.Failed(); ++I) {
        const QString Path = QStringLiteral("registers[%1]").arg(I);
        int Com = 0;
        TVirtualRegister R = ReadRegister(Reader, Registers[I], Path, &Com);
        if (Reader.Failed())
            break;
        if (RegisterIds.contains(R.Id))
            Reader.Fail(Path + QStringLiteral(".id"), QStringLiteral("регистр \"%1\" уже описан").arg(R.Id));
        RegisterIds.insert(R.Id);
        if (!R.TcpAddress.isEmpty()) {
            const QString Address = R.TcpAddress + QLatin1Char(':') + QString::number(R.TcpPort);
            if (TcpAddresses.contains(Address))
                Reader.Fail(Path + QStringLiteral(".tcpAddress"),
                            QStringLiteral("адрес %1 уже занят другим регистром").arg(Address));
            TcpAddresses.insert(Address);
        }
        if (Com > 0)
            ComOfRegister.insert(R.Id, Com);
        TRegisterState S;
        S.Register = R;
        C.Registers.append(S);
    }

    QHash<int, qsizetype> PortOfCom; // COM number -> index in C.Ports
    const QJsonArray Ports = Reader.Array(Root, "ports", QString());
    for (int I = 0; I < Ports.size() && !Reader.Failed(); ++I) {
        const QString Path = QStringLiteral("ports[%1]").arg(I);
        const TVirtualPort P = ReadPort(Reader, Ports[I], Path);
        if (Reader.Failed())
            break;
        if (PortOfCom.contains(P.ComNumber))
            Reader.Fail(Path + QStringLiteral(".com"), QStringLiteral("порт COM%1 уже описан").arg(P.ComNumber));
        PortOfCom.insert(P.ComNumber, C.Ports.size());
        if (!P.RegisterId.isEmpty()) {
            if (!RegisterIds.contains(P.RegisterId))
                Reader.Fail(Path + QStringLiteral(".register"),
                            QStringLiteral("нет регистра \"%1\"").arg(P.RegisterId));
            else if (ComOfRegister.contains(P.RegisterId) && ComOfRegister.value(P.RegisterId) != P.ComNumber)
                Reader.Fail(Path + QStringLiteral(".register"),
                            QStringLiteral("регистр \"%1\" уже подключен к порту COM%2")
                                .arg(P.RegisterId)
                                .arg(ComOfRegister.value(P.RegisterId)));
            ComOfRegister.insert(P.RegisterId, P.ComNumber);
        }
        C.Ports.append(P);
    }
    // Registers that name their port themselves.
    for (const TRegisterState &S : C.Registers) {
        if (Reader.Failed())
            break;
        const int Com = ComOfRegister.value(S.Register.Id);
        if (Com <= 0)
            continue;
        const auto Listed = PortOfCom.constFind(Com);
        if (Listed == PortOfCom.cend()) {
            PortOfCom.insert(Com, C.Ports.size());
            C.Ports.append({Com, DefaultVirtualPortName(Com), S.Register.Id});
            continue;
        }
        TVirtualPort &P = C.Ports[*Listed];
        if (P.RegisterId.isEmpty())
            P.RegisterId = S.Register.Id;
        else if (P.RegisterId != S.Register.Id)
            Reader.Fail(QStringLiteral("registers.") + S.Register.Id + QStringLiteral(".com"),
                        QStringLiteral("порт COM%1 уже занят").arg(Com));
    }

    if (Reader.Failed()) {
        if (AError)
            *AError = BenchError(AFileName, Reader.Problem);
        return false;
    }
    std::lock_guard Lock(Inside->Mutex);
    Inside->Apply(std::move(C), AFileName);
    return true;
}

bool TVirtualBench::LoadFile(const QString &AFileName, QString *AError)
{
    const auto Refuse = [&](const QString &AProblem) {
        if (AError)
            *AError = BenchError(AFileName, AProblem);
        return false;
    };
    // Only a regular file: a device would never end, a FIFO would block the start-up.
    QByteArray Data;
    QString Problem;
    if (!TryReadRegularFile(AFileName, MaxBenchFileSize, &Data, &Problem))
        return Refuse(Problem);
    return LoadJson(Data, AFileName, AError);
}

QByteArray TVirtualBench::SaveJson() const
{
    std::lock_guard Lock(Inside->Mutex);
    const qint64 Now = Inside->Now();
    QJsonObject Root;
    Root["save"] = Inside->SaveRequested;
    Root["timeScale"] = Inside->Scale;
    Root["clock"] = Inside->ClockNow().toString(Qt::ISODate);
    // The passwords as the file gave them: what the program set later is not saved.
    TVirtualDriverSettings Settings = Inside->Settings;
    Settings.Password = Inside->FilePassword;
    Settings.SysAdminPassword = Inside->FileSysAdminPassword;
    Root["driver"] = WriteDriver(Settings, Inside->Installed);
    QJsonArray Ports;
    for (const TVirtualPort &P : Inside->Ports)
        Ports.append(WritePort(P));
    Root["ports"] = Ports;
    QJsonArray Registers;
    for (const TRegisterState &State : Inside->Registers) {
        TRegisterState Copy = State;
        VirtualRegisterLogic::Update(Copy, Now, Inside->OfdOnline);
        Registers.append(WriteRegister(Copy.Register));
    }
    Root["registers"] = Registers;
    // Compact: a bench of many registers stays within what the reader takes.
    return QJsonDocument(Root).toJson(QJsonDocument::Compact);
}

bool TVirtualBench::SaveFile(const QString &AFileName, QString *AError) const
{
    // Replaced whole or not at all: a full disk leaves the old file as it was. Only a file the
    // next start loads again replaces the old one.
    const QByteArray Data = SaveJson();
    QString Reason;
    if (Data.size() > MaxBenchFileSize) {
        Reason = QStringLiteral("стенд занял бы %1 МБ, а читается файл не больше %2 МБ")
                     .arg((Data.size() + 1024 * 1024 - 1) / (1024 * 1024))
                     .arg(MaxBenchFileSize / (1024 * 1024));
    } else {
        TVirtualBench Check;
        QString Problem;
        if (!Check.LoadJson(Data, AFileName, &Problem))
            Reason = QStringLiteral("записанный стенд не читается: ") + Problem;
    }
    if (Reason.isEmpty() && TryWriteFileAtomically(AFileName, Data, &Reason))
        return true;
    if (AError)
        *AError = BenchFileMessage(QStringLiteral("Не удается сохранить файл стенда"), AFileName, Reason);
    return false;
}
