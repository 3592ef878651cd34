#include "pages/fmuWorkMode.h"

#include "core/Exceptions.h"
#include "core/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationBefore.h"
#include "registration/RegCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int ColumnLeft[] = {20, 260, 500};
constexpr int ColumnWidth = 220;
constexpr int GroupTop = 40;
constexpr int BoxTop = 64;
constexpr int BoxStep = 22;
constexpr int AutomatTop = 238;
constexpr int ReasonTop = 274;
constexpr int FieldLabelWidth = 220;
constexpr int FieldLeft = 250;
constexpr int AutomatNumberLength = 20;
} // namespace

TfmWorkMode::TfmWorkMode(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmWorkMode"));
    setWindowTitle(QStringLiteral("Тип налогообложения и режим работы ККТ"));

    auto *lblHint = new QLabel(QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(ColumnLeft[0], 12, 690, 20);

    QFont GroupFont = font();
    GroupFont.setBold(true);
    auto AddGroup = [this, &GroupFont](int AColumn, const char *AName, const QString &ACaption) {
        auto *Label = new QLabel(ACaption, this);
        Label->setObjectName(QLatin1String(AName));
        Label->setFont(GroupFont);
        Label->setGeometry(ColumnLeft[AColumn], GroupTop, ColumnWidth, 20);
    };
    auto AddBox = [this](int AColumn, const QString &AName, int ARow, QStringView ACaption) {
        auto *Box = new QCheckBox(ACaption.toString(), this);
        Box->setObjectName(AName);
        Box->setGeometry(ColumnLeft[AColumn], BoxTop + ARow * BoxStep, ColumnWidth, 20);
        return Box;
    };

    AddGroup(0, "lblTaxSystems", QStringLiteral("Системы налогообложения"));
    for (const TTaxSystemInfo &Info : TaxSystems)
        FTaxBoxes.append(AddBox(0, QStringLiteral("chkTax%1").arg(Info.Bit), Info.Bit, Info.Caption));
    AddGroup(1, "lblWorkModes", QStringLiteral("Режим работы"));
    for (const TWorkModeInfo &Info : WorkModes)
        FWorkModeBoxes.append(
            AddBox(1, QStringLiteral("chkWorkMode%1").arg(Info.Bit), Info.Bit, Info.Caption));
    AddGroup(2, "lblAgents", QStringLiteral("Признак агента (ФФД 1.05)"));
    for (const TAgentInfo &Info : Agents)
        FAgentBoxes.append(AddBox(2, QStringLiteral("chkAgent%1").arg(Info.Bit), Info.Bit, Info.Caption));
    chkWorkMode2 = FWorkModeBoxes.at(WorkModeAutomatBit);

    auto *lblAutomatNumber = new QLabel(QStringLiteral("Номер автомата:"), this);
    lblAutomatNumber->setObjectName(QStringLiteral("lblAutomatNumber"));
    lblAutomatNumber->setGeometry(ColumnLeft[0], AutomatTop, FieldLabelWidth, 22);
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    edtAutomatNumber->setMaxLength(AutomatNumberLength);
    edtAutomatNumber->setGeometry(FieldLeft, AutomatTop, 220, 22);
    lblAutomatNumber->setBuddy(edtAutomatNumber);

    lblReasonCode = new QLabel(QStringLiteral("Код причины перерегистрации:"), this);
    lblReasonCode->setObjectName(QStringLiteral("lblReasonCode"));
    lblReasonCode->setGeometry(ColumnLeft[0], ReasonTop, FieldLabelWidth, 22);
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    cbReasonCode->setEditable(false);
    for (const TCodeInfo &Info : ReasonCodes)
        cbReasonCode->addItem(Info.ListItem.toString());
    cbReasonCode->setGeometry(FieldLeft, ReasonTop, 260, 24);
    lblReasonCode->setBuddy(cbReasonCode);

    // Programmatic changes of the box count as well, so the edit always follows it.
    connect(chkWorkMode2, &QCheckBox::toggled, this, [this] { UpdateAutomatNumber(); });
    UpdateAutomatNumber();
}

int TfmWorkMode::DefaultReasonIndex(bool AFirstTime, bool ANewFN)
{
    return !AFirstTime && !ANewFN ? 1 : 0;
}

void TfmWorkMode::UpdateAutomatNumber()
{
    SetEditEnabled(edtAutomatNumber, chkWorkMode2->isChecked());
}

void TfmWorkMode::SetBoxes(const QList<QCheckBox *> &ABoxes, int AValue)
{
    for (int Bit = 0; Bit < ABoxes.size(); ++Bit)
        ABoxes.at(Bit)->setChecked(TestBit(AValue, Bit));
}

uint8_t TfmWorkMode::BoxesValue(const QList<QCheckBox *> &ABoxes)
{
    uint8_t Value = 0;
    for (int Bit = 0; Bit < ABoxes.size(); ++Bit)
        if (ABoxes.at(Bit)->isChecked())
            SetBit(Value, Bit);
    return Value;
}

void TfmWorkMode::FormShow()
{
    TDisconnectGuard Guard;
    UpdateAutomatNumber();
    const TRegParams &P = Controller().RegParams;

    const int StoredReason = P.ReasonCode - 1;
    if (P.ReasonCode != NotChosen && StoredReason >= 0 && StoredReason < cbReasonCode->count())
        cbReasonCode->setCurrentIndex(StoredReason);
    else
        cbReasonCode->setCurrentIndex(DefaultReasonIndex(P.FirstTime, P.NewFN));

    SetBoxes(FTaxBoxes, P.TaxSystem == NotChosen ? 0 : P.TaxSystem);
    SetBoxes(FWorkModeBoxes, P.WorkMode == NotChosen ? 0 : P.WorkMode);
    SetBoxes(FAgentBoxes, P.Agent == NotChosen ? ReadTableIntOpt(18, 1, 16) : P.Agent);

    const bool ShowReason = !P.FirstTime && !P.NewFN;
    lblReasonCode->setVisible(ShowReason);
    cbReasonCode->setVisible(ShowReason);

    if (!P.FirstTime) {
        if (P.OFDEnabled)
            edtAutomatNumber->setText(ReadTableStr(24, 1, 1));
        if (Driver->FNGetFiscalizationResult() == 0) {
            if (P.WorkMode == NotChosen)
                SetBoxes(FWorkModeBoxes, Driver->WorkMode());
            if (P.TaxSystem == NotChosen)
                SetBoxes(FTaxBoxes, Driver->TaxType());
        }
    }
}

void TfmWorkMode::Next()
{
    if (BoxesValue(FTaxBoxes) == 0)
        throw Exception(QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
    CheckStorableEdit(edtAutomatNumber, QStringLiteral("Номер автомата"));
    TRegParams &P = Controller().RegParams;
    P.WorkMode = BoxesValue(FWorkModeBoxes);
    P.TaxSystem = BoxesValue(FTaxBoxes);
    P.AutomatNumber = edtAutomatNumber->text();
    P.ReasonCode = cbReasonCode->currentIndex() + 1;
    P.Agent = BoxesValue(FAgentBoxes);
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
