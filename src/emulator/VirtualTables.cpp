// The tables and models of the virtual register: the built-in models (identity, parameters,
// table layouts, fonts), the values of its tables and the table commands.

#include "emulator/VirtualCommandFrame.h"

#include "device/untDriver.h"

using namespace VirtualResult;
namespace Logic = VirtualRegisterLogic;

const QString VirtualModelWithOFD = QStringLiteral("Касса-100Ф");
const QString VirtualModelAltLayout = QStringLiteral("Касса-20К");
const QString VirtualModelNoOFD = QStringLiteral("Касса-5");
const QString VirtualModelFFD12 = QStringLiteral("Касса-12М");

const TVirtualField *TVirtualTable::Field(int ANumber) const
{
    for (const TVirtualField &F : Fields)
        if (F.Number == ANumber)
            return &F;
    return nullptr;
}

const TVirtualTable *TVirtualModel::Table(int ANumber) const
{
    for (const TVirtualTable &T : Tables)
        if (T.Number == ANumber)
            return &T;
    return nullptr;
}

namespace {

TVirtualField Str(int ANumber, const QString &AName, int ASize, const QString &ADefault = QString())
{
    TVirtualField F;
    F.Number = ANumber;
    F.Name = AName;
    F.IsString = true;
    F.Size = ASize;
    F.Default = ADefault;
    return F;
}

TVirtualField Secret(TVirtualField AField)
{
    AField.Secret = true;
    return AField;
}

TVirtualField ReadOnly(TVirtualField AField)
{
    AField.ReadOnly = true;
    return AField;
}

TVirtualField Int(int ANumber, const QString &AName, qint64 AMin, qint64 AMax, qint64 ADefault = 0)
{
    TVirtualField F;
    F.Number = ANumber;
    F.Name = AName;
    F.IsString = false;
    F.Min = AMin;
    F.Max = AMax;
    F.Default = ADefault;
    return F;
}

TVirtualTable Table(int ANumber, const QString &AName, QList<TVirtualField> AFields)
{
    TVirtualTable T;
    T.Number = ANumber;
    T.Name = AName;
    T.Fields = std::move(AFields);
    return T;
}

// The fiscal table (logical 18); AFieldCount 13, 15, 16 or 17.
TVirtualTable FiscalTable(int ANumber, int AFieldCount)
{
    QList<TVirtualField> F = {
        ReadOnly(Str(1, QStringLiteral("Заводской номер ККТ"), 20)),
        ReadOnly(Str(2, QStringLiteral("ИНН"), 12)),
        ReadOnly(Str(3, QStringLiteral("РНМ"), 20)),
        ReadOnly(Str(4, QStringLiteral("Заводской номер ФН"), 16)),
        Int(5, QStringLiteral("Системы налогообложения"), 0, 63, 1),
        ReadOnly(Int(6, QStringLiteral("Режим работы"), 0, 63)),
        Str(7, QStringLiteral("Пользователь"), 128),
        Str(8, QStringLiteral("Кассир"), 64),
        Str(9, QStringLiteral("Адрес расчетов"), 128),
        Str(10, QStringLiteral("Наименование ОФД"), 64),
        Str(11, QStringLiteral("Сайт ОФД"), 64),
        Str(12, QStringLiteral("ИНН ОФД"), 12),
        Str(13, QStringLiteral("Сайт ФНС"), 64, QStringLiteral("www.nalog.ru")),
        Str(14, QStringLiteral("Место расчетов"), 128),
        Str(15, QStringLiteral("Адрес электронной почты отправителя"), 64),
        Int(16, QStringLiteral("Признак агента"), 0, 127, 0),
        Int(17, QStringLiteral("Признаки условий применения ККТ"), 0, 0x7FFFFFFF, 0),
    };
    F = F.mid(0, AFieldCount);
    return Table(ANumber, QStringLiteral("Фискальный накопитель"), F);
}

TVirtualTable OFDTable(int ANumber)
{
    return Table(ANumber, QStringLiteral("Параметры ОФД"),
                 {Str(1, QStringLiteral("Сервер ОФД"), 64), Int(2, QStringLiteral("Порт ОФД"), 0, 65535, 0),
                  Int(3, QStringLiteral("Таймер ФН"), 0, 255, 60)});
}

TVirtualTable AutomatTable(int ANumber)
{
    return Table(ANumber, QStringLiteral("Параметры автомата"), {Str(1, QStringLiteral("Номер автомата"), 20)});
}

TVirtualTable AddressTable()
{
    QList<TVirtualField> F = {
        Int(1, QStringLiteral("Статический IP адрес"), 0, 1, 0),
        ReadOnly(Int(2, QStringLiteral("Состояние DHCP"), 0, 255)),
    };
    const QString Names[] = {QStringLiteral("IP адрес"), QStringLiteral("Шлюз"), QStringLiteral("Маска"),
                             QStringLiteral("DNS")};
    const int Defaults[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}};
    for (int Group = 0; Group < 4; ++Group)
        for (int Octet = 0; Octet < 4; ++Octet)
            F.append(Int(3 + Group * 4 + Octet, Names[Group] + QStringLiteral(", байт ") + QString::number(Octet + 1),
                         0, 255, Defaults[Group][Octet]));
    return Table(16, QStringLiteral("Сетевые адреса"), F);
}

TVirtualTable LinkTable(bool APortIsString)
{
    return Table(21, QStringLiteral("Сетевые интерфейсы"),
                 {Int(1, QStringLiteral("Режим сети"), 0, 255, 0), Int(2, QStringLiteral("Резерв"), 0, 255, 0),
                  Int(3, QStringLiteral("Обмен с ОФД через сеть"), 0, 255, 0),
                  APortIsString ? Str(4, QStringLiteral("TCP порт"), 5, QStringLiteral("7779"))
                                : Int(4, QStringLiteral("TCP порт"), 0, 65535, 7779),
                  Int(5, QStringLiteral("Таймаут соединения"), 0, 255, 30), Int(6, QStringLiteral("WiFi"), 0, 1, 0),
                  Str(7, QStringLiteral("Имя точки доступа WiFi"), 32),
                  Secret(Str(8, QStringLiteral("Пароль WiFi"), 64)), Int(9, QStringLiteral("RNDIS"), 0, 1, 0)});
}

TVirtualTable WiFiTable()
{
    return Table(22, QStringLiteral("Настройки WiFi"),
                 {Int(1, QStringLiteral("Статический IP адрес"), 0, 1, 0), Str(2, QStringLiteral("IP адрес"), 15),
                  Str(3, QStringLiteral("Маска"), 15), Str(4, QStringLiteral("Шлюз"), 15),
                  Str(5, QStringLiteral("DNS"), 15)});
}

// AMaxFFD: the highest ФФД code the model supports.
TVirtualTable SettingsTable(bool AWithFFD, qint64 AMaxFFD = 2)
{
    QList<TVirtualField> F;
    for (int N = 1; N <= 16; ++N)
        F.append(Int(N, QStringLiteral("Параметр ") + QString::number(N), 0, 255, 0));
    F[2] = Int(3, QStringLiteral("Формат фискальных документов"), 0, 255, 0);
    if (AWithFFD)
        F.append(Int(17, QStringLiteral("Версия ФФД"), 0, AMaxFFD, 0));
    return Table(17, QStringLiteral("Региональные настройки"), F);
}

TVirtualTable CashTable(bool AWithFFD, qint64 AFFDDefault)
{
    QList<TVirtualField> F = {Int(1, QStringLiteral("Автоматическая инкассация"), 0, 1, 0),
                              Int(2, QStringLiteral("Печать логотипа"), 0, 1, 0),
                              Int(3, QStringLiteral("Звуковой сигнал"), 0, 1, 1)};
    if (AWithFFD)
        F.append(Int(4, QStringLiteral("Версия ФФД"), 0, 2, AFFDDefault));
    return Table(10, QStringLiteral("Режимы работы"), F);
}

QList<TVirtualModel> MakeModels()
{
    QList<TVirtualModel> Result;

    TVirtualModel A;
    A.Key = VirtualModelWithOFD;
    A.UModel = 45;
    A.Description = QStringLiteral("Касса-100Ф");
    A.Params = {{72, 14}, {73, 15}, {75, 23}, {35, true}};
    A.Tables = {CashTable(false, 0), FiscalTable(14, 16), OFDTable(15), AddressTable(),
                SettingsTable(true), LinkTable(false),    WiFiTable(),  AutomatTable(23)};
    A.Tables[4].Fields[16].Default = 2; // new registers come with ФФД 1.05
    A.Fonts = {{576, 12}, {576, 24}};
    A.SoftDate = QDate(2018, 2, 20);
    A.SoftVersion = QStringLiteral("3.1.4");
    Result.append(A);

    TVirtualModel B;
    B.Key = VirtualModelAltLayout;
    B.UModel = 20;
    B.Description = QStringLiteral("Касса-20К");
    B.Params = {{72, 18}, {73, 19}, {75, 24}, {35, true}};
    B.Tables = {CashTable(true, 2), AddressTable(),  SettingsTable(false), FiscalTable(18, 15),
                OFDTable(19),       LinkTable(true), WiFiTable(),          AutomatTable(24)};
    B.Fonts = {{504, 12}, {504, 24}};
    B.SoftDate = QDate(2017, 6, 14);
    B.SoftVersion = QStringLiteral("2.8.1");
    Result.append(B);

    TVirtualModel C;
    C.Key = VirtualModelNoOFD;
    C.UModel = 7;
    C.Description = QStringLiteral("Касса-5");
    C.Params = {{72, 18}, {73, 0}, {75, 0}, {35, false}};
    // Without fields 14-16 of table 18 the model knows only the ФФД 1.0 codes.
    C.Tables = {CashTable(false, 0), SettingsTable(true, 1), FiscalTable(18, 13)};
    C.Fonts = {{384, 12}};
    C.SoftDate = QDate(2016, 11, 1);
    C.SoftVersion = QStringLiteral("1.6.0");
    Result.append(C);

    TVirtualModel D;
    D.Key = VirtualModelFFD12;
    D.UModel = 57;
    D.Description = QStringLiteral("Касса-12М");
    D.Params = {{72, 14}, {73, 15}, {75, 23}, {35, true}, {FFDVersionsModelParam, 28}};
    D.Tables = {CashTable(false, 0), FiscalTable(14, 17), OFDTable(15), AddressTable(),
                SettingsTable(true), LinkTable(false),    WiFiTable(),  AutomatTable(23)};
    TVirtualField &FFD = D.Tables[4].Fields[16];
    FFD.Min = 2; // its storage works with ФФД 1.05, 1.1 and 1.2
    FFD.Max = 4;
    FFD.Default = 4;
    D.Fonts = {{576, 12}, {576, 24}};
    D.SoftDate = QDate(2021, 9, 1);
    D.FNVersion = QStringLiteral("fn v 1.2.0.1");
    Result.append(D);

    return Result;
}

} // namespace

const QList<TVirtualModel> &VirtualModels()
{
    static const QList<TVirtualModel> Models = MakeModels();
    return Models;
}

const TVirtualModel *FindVirtualModel(const QString &AKey)
{
    for (const TVirtualModel &M : VirtualModels())
        if (M.Key == AKey)
            return &M;
    return nullptr;
}

int TVirtualRegister::RealTable(int ALogical) const
{
    const int Param = ModelTableParam(ALogical);
    if (Param == 0)
        return ALogical;
    return Model.Params.value(Param).toInt();
}

TVirtualRegister MakeVirtualRegister(const QString &AId, const QString &AModelKey)
{
    TVirtualRegister R;
    R.Id = AId;
    const TVirtualModel *M = FindVirtualModel(AModelKey);
    if (!M)
        return R;
    R.Model = *M;
    R.UModel = M->UModel;
    R.Description = M->Description;
    R.SoftDate = M->SoftDate;
    R.SoftVersion = M->SoftVersion;
    for (const TVirtualTable &T : M->Tables)
        for (int Row = 1; Row <= T.RowCount; ++Row)
            for (const TVirtualField &F : T.Fields)
                R.Values.insert(TVirtualRegister::TableKey(T.Number, Row, F.Number), F.Default);
    R.FN.Serial = QStringLiteral("9999078900000001");
    R.FN.Version = M->FNVersion;
    R.FN.ValidUntil = QDate::currentDate().addMonths(36);
    return R;
}

// --- the values of the tables -----------------------------------------------------------------

namespace VirtualRegisterLogic {

bool IsComputedField(const TVirtualRegister &ARegister, int ATable, int AField)
{
    return (ATable == ARegister.RealTable(18) && AField == 1) || (ATable == 16 && AField == 2);
}

QVariant ReadValue(const TRegisterState &AState, int ATable, int ARow, int AField)
{
    const TVirtualRegister &R = AState.Register;
    if (!IsComputedField(R, ATable, AField))
        return R.Value(ATable, ARow, AField);
    if (ATable != 16)
        return SerialText(R);
    // The DHCP state.
    if (AState.Net.value(TVirtualRegister::TableKey(16, 1, 1)).toInt() != 0)
        return qint64(0);
    return qint64(AState.DhcpObtained ? 10 : 1);
}

void WriteValue(TRegisterState &AState, int ATable, int ARow, int AField, const QVariant &AValue, qint64 ANow)
{
    const quint64 Key = TVirtualRegister::TableKey(ATable, ARow, AField);
    AState.Register.Values[Key] = AValue;
    // The ОФД server is used at once; the network settings wait for the restart.
    if (ATable == AState.Register.RealTable(19))
        AState.NetChangedAt = ANow;
    if (IsNetworkTable(ATable))
        AState.NetWritten.insert(Key);
}

} // namespace VirtualRegisterLogic

// --- the table commands --------------------------------------------------------------------------

namespace {

// Checks table, row and field of a table command; the field or nullptr with ACode set.
const TVirtualField *FindField(const TVirtualRegister &R, int ATable, int ARow, int AField, int *ACode)
{
    const TVirtualTable *T = R.Model.Table(ATable);
    if (!T) {
        *ACode = NoTable;
        return nullptr;
    }
    if (ARow < 1 || ARow > T->RowCount) {
        *ACode = BadRow;
        return nullptr;
    }
    const TVirtualField *F = T->Field(AField);
    if (!F) {
        *ACode = NoField;
        return nullptr;
    }
    *ACode = Ok;
    return F;
}

} // namespace

const TVirtualField *VirtualRegisterLogic::FFDField(const TVirtualRegister &R, int *ATable, int *AField)
{
    for (const auto &[Table, Field] : {std::pair{10, 4}, std::pair{17, 17}})
        if (const TVirtualTable *T = R.Model.Table(Table))
            if (const TVirtualField *F = T->Field(Field)) {
                if (ATable)
                    *ATable = Table;
                if (AField)
                    *AField = Field;
                return F;
            }
    return nullptr;
}

namespace {

bool IsFFDField(const TVirtualRegister &R, int ATable, int AField)
{
    int Table = 0, Field = 0;
    return Logic::FFDField(R, &Table, &Field) && Table == ATable && Field == AField;
}

} // namespace

QString TVirtualOrmel::CellArgs() const
{
    return QStringLiteral("T=%1 R=%2 F=%3").arg(FTableNumber).arg(FRowNumber).arg(FFieldNumber);
}

int TVirtualOrmel::ReadTable()
{
    const QString Args = CellArgs();
    return Run(
        "ReadTable", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink | TRunOption::NeedsPassword,
        [this](TCall &C) {
            int Code = Ok;
            const TVirtualField *F = FindField(C.Register(), FTableNumber, FRowNumber, FFieldNumber, &Code);
            if (!F)
                return Code;
            const QVariant V = Logic::ReadValue(*C.State, FTableNumber, FRowNumber, FFieldNumber);
            C.TextBytes = F->IsString ? int(V.toString().size()) : 4;
            FFieldType = F->IsString;
            if (F->IsString) {
                FValueOfFieldString = V.toString();
                FValueOfFieldInteger = FValueOfFieldString.trimmed().toInt();
            } else {
                FValueOfFieldInteger = int(V.toLongLong());
                FValueOfFieldString = QString::number(V.toLongLong());
            }
            return Ok;
        });
}

int TVirtualOrmel::WriteTable()
{
    const QString Cell = CellArgs();
    const QString IntArg = QStringLiteral(" I=") + QString::number(FValueOfFieldInteger);
    const QString StrArg = QStringLiteral(" S=") + FValueOfFieldString;
    auto Args = [&](const TRegisterState *S) -> QString {
        if (S) {
            const TVirtualTable *T = S->Register.Model.Table(FTableNumber);
            const TVirtualField *F = T ? T->Field(FFieldNumber) : nullptr;
            if (F && F->Secret)
                return Cell + QStringLiteral(" S=***");
            if (F)
                return Cell + (F->IsString ? StrArg : IntArg);
        }
        return Cell + IntArg + StrArg;
    };
    return Run("WriteTable", Args, TRunOption::NeedsLink | TRunOption::NeedsPassword, [this](TCall &C) {
        int Code = Ok;
        const TVirtualField *F = FindField(C.Register(), FTableNumber, FRowNumber, FFieldNumber, &Code);
        if (!F)
            return Code;
        if (F->ReadOnly)
            return ReadOnlyField;
        QVariant Value;
        if (F->IsString) {
            C.TextBytes = int(FValueOfFieldString.size());
            if (FValueOfFieldString.size() > F->Size)
                return BadValue;
            Value = Logic::CodePageText(FValueOfFieldString);
        } else {
            if (FValueOfFieldInteger < F->Min || FValueOfFieldInteger > F->Max) {
                if (IsFFDField(C.Register(), FTableNumber, FFieldNumber))
                    return FFDNotSupported;
                if (FTableNumber == C.Register().RealTable(18) && FFieldNumber == 5)
                    return BadTaxSystem; // bits the tax table does not define
                return BadValue;
            }
            Value = qint64(FValueOfFieldInteger);
        }
        Logic::WriteValue(*C.State, FTableNumber, FRowNumber, FFieldNumber, Value, C.Now);
        return Ok;
    });
}

int TVirtualOrmel::GetFieldStruct()
{
    const QString Args = CellArgs();
    return Run(
        "GetFieldStruct", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink,
        [this](TCall &C) {
            int Code = Ok;
            const TVirtualField *F = FindField(C.Register(), FTableNumber, FRowNumber, FFieldNumber, &Code);
            if (!F)
                return Code;
            FFieldType = F->IsString;
            return Ok;
        });
}

int TVirtualOrmel::ReadModelParamValue()
{
    const QString Args = QStringLiteral("N=") + QString::number(FModelParamNumber);
    return Run(
        "ReadModelParamValue", [&](const TRegisterState *) { return Args; }, TRunOption::NeedsLink,
        [this](TCall &C) {
            const auto &Params = C.Register().Model.Params;
            if (!Params.contains(FModelParamNumber))
                return BadParameter;
            FModelParamValue = Params.value(FModelParamNumber);
            return Ok;
        });
}
