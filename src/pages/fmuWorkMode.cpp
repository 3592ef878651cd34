#include "pages/fmuWorkMode.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationBefore.h"
#include "registration/RegCodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
// The ФФД 1.1 and 1.2 sets below the automat number, in place of the reason list.
constexpr int FFD12Top = 266;
constexpr int FFD12Height = 81;
constexpr int ConditionColumns = 4;

// AText broken into lines at blanks so that each fits AWidth pixels (a word longer than that
// keeps a line of its own) in AFont. Measuring each longer line anew is slow for the page's
// hundreds of words: the sum of the words' widths decides where the line is plainly shorter or
// longer than AWidth, and the line itself is measured only near it.
QString WrapText(const QString &AText, const QFont &AFont, int AWidth)
{
    const QFontMetrics Metrics(AFont);
    const QFontMetricsF Words(AFont);
    const qreal Space = Words.horizontalAdvance(u' ');
    constexpr qreal Near = 6;
    QStringList Lines;
    QString Line;
    qreal LineWidth = 0;
    for (const QString &Word : AText.split(u' ')) {
        const qreal WordWidth = Words.horizontalAdvance(Word);
        const qreal Estimate = LineWidth + Space + WordWidth;
        const bool Over = !Line.isEmpty()
                          && (Estimate > AWidth + Near
                              || (Estimate >= AWidth - Near && Metrics.horizontalAdvance(Line + u' ' + Word) > AWidth));
        if (Line.isEmpty() || Over) {
            if (Over)
                Lines.append(Line);
            Line = Word;
            LineWidth = WordWidth;
        } else {
            Line += u' ' + Word;
            LineWidth = Estimate;
        }
    }
    Lines.append(Line);
    return Lines.join(u'\n');
}

// ABoxes in a grid on APanel of as many columns, at most AMost, as AWidth pixels take: in a
// wider font all the columns would run past the band's edge, where no scroll bar reaches.
void ArrangeInColumns(QWidget *APanel, const QList<QCheckBox *> &ABoxes, int AMost, int AWidth)
{
    for (int Columns = AMost; Columns >= 1; --Columns) {
        delete APanel->layout();
        auto *Grid = new QGridLayout(APanel);
        Grid->setContentsMargins(0, 0, 0, 0);
        Grid->setVerticalSpacing(2);
        for (int I = 0; I < ABoxes.size(); ++I)
            Grid->addWidget(ABoxes[I], I / Columns, I % Columns);
        if (Grid->minimumSize().width() <= AWidth)
            return;
    }
}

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
        Box->setProperty("bit", ARow); // each box stands for the bit of its row
        Box->setGeometry(ColumnLeft[AColumn], BoxTop + ARow * BoxStep, ColumnWidth, 20);
        return Box;
    };

    AddGroup(0, "lblTaxSystems", QStringLiteral("Системы налогообложения"));
    for (const TTaxSystemInfo &Info : TaxSystems)
        FTaxBoxes.append(AddBox(0, QStringLiteral("chkTax%1").arg(Info.Bit), Info.Bit, Info.Caption));
    AddGroup(1, "lblWorkModes", QStringLiteral("Режим работы"));
    for (const TWorkModeInfo &Info : WorkModes)
        FWorkModeBoxes.append(AddBox(1, QStringLiteral("chkWorkMode%1").arg(Info.Bit), Info.Bit, Info.Caption));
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

    CreateFFD12Sets(GroupFont);

    // Programmatic changes of the box count as well, so the edit always follows it.
    ConnectHandler(chkWorkMode2, &QCheckBox::toggled, this, [this] { UpdateAutomatNumber(); });
    UpdateAutomatNumber();
}

void TfmWorkMode::CreateFFD12Sets(const QFont &AGroupFont)
{
    // The longest reasons are taller than the band: all of them in full, in a window of their
    // own, from a button beside the automat number, in sight without scrolling.
    btnAllReasons = new QPushButton(QStringLiteral("Все причины полностью..."), this);
    btnAllReasons->setObjectName(QStringLiteral("btnAllReasons"));
    btnAllReasons->setAutoDefault(false);
    btnAllReasons->setGeometry(ColumnLeft[0] + 690 - 220, AutomatTop - 2, 220, 26);
    btnAllReasons->hide();
    ConnectHandler(btnAllReasons, &QPushButton::clicked, this, &TfmWorkMode::ShowAllReasons);

    scrFFD12 = new QScrollArea(this);
    scrFFD12->setObjectName(QStringLiteral("scrFFD12"));
    scrFFD12->setGeometry(ColumnLeft[0], FFD12Top, 690, FFD12Height);
    scrFFD12->setWidgetResizable(true);
    scrFFD12->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrFFD12->setFrameShape(QFrame::NoFrame);
    // The check boxes take the focus, not the area around them (it shows none).
    scrFFD12->setFocusPolicy(Qt::NoFocus);
    auto *Content = new QWidget;
    Content->setObjectName(QStringLiteral("pnlFFD12"));
    auto *Layout = new QVBoxLayout(Content);
    Layout->setContentsMargins(0, 0, 4, 0);
    Layout->setSpacing(2);

    lblUsageConditions = new QLabel(QStringLiteral("Условия применения ККТ (ФФД 1.2)"), Content);
    lblUsageConditions->setObjectName(QStringLiteral("lblUsageConditions"));
    lblUsageConditions->setFont(AGroupFont);
    Layout->addWidget(lblUsageConditions);
    pnlUsageConditions = new QWidget(Content);
    pnlUsageConditions->setObjectName(QStringLiteral("pnlUsageConditions"));
    for (const TUsageConditionInfo &Info : UsageConditionBits) {
        auto *Box = new QCheckBox(Info.Caption.toString(), pnlUsageConditions);
        Box->setObjectName(QStringLiteral("chkCondition%1").arg(Info.Bit));
        Box->setProperty("bit", Info.Bit);
        FConditionBoxes.append(Box);
    }
    const int Room =
        scrFFD12->width() - Layout->contentsMargins().right() - scrFFD12->verticalScrollBar()->sizeHint().width();
    ArrangeInColumns(pnlUsageConditions, FConditionBoxes, ConditionColumns, Room);
    Layout->addWidget(pnlUsageConditions);

    lblChangeReasons = new QLabel(QStringLiteral("Причины изменения сведений о ККТ"), Content);
    lblChangeReasons->setObjectName(QStringLiteral("lblChangeReasons"));
    lblChangeReasons->setFont(AGroupFont);
    Layout->addWidget(lblChangeReasons);
    pnlChangeReasons = new QWidget(Content);
    pnlChangeReasons->setObjectName(QStringLiteral("pnlChangeReasons"));
    auto *Reasons = new QVBoxLayout(pnlChangeReasons);
    Reasons->setContentsMargins(0, 0, 0, 0);
    Reasons->setSpacing(2);
    // The check box itself and the scroll bar take about 50 pixels of the width.
    const int TextWidth = scrFFD12->width() - 50;
    for (const TChangeReasonInfo &Info : ChangeReasonBits) {
        const QString Text = Info.Text.toString();
        auto *Box = new QCheckBox(WrapText(Text, font(), TextWidth), pnlChangeReasons);
        Box->setObjectName(QStringLiteral("chkReason%1").arg(Info.Bit));
        Box->setProperty("bit", Info.Bit);
        Box->setToolTip(Text);
        Box->setAccessibleName(Text);
        Reasons->addWidget(Box);
        FReasonBoxes.append(Box);
        if (Info.Bit == ChangeReasonNewFNBit)
            chkReasonNewFN = Box;
    }
    Layout->addWidget(pnlChangeReasons);
    Layout->addStretch();
    scrFFD12->setWidget(Content);
    scrFFD12->hide();
    // The box the keyboard reaches is shown whole, not cut by the band's edge.
    ConnectHandler(qApp, &QApplication::focusChanged, this, [this, Content](QWidget *, QWidget *ANow) {
        if (ANow && Content->isAncestorOf(ANow))
            scrFFD12->ensureWidgetVisible(ANow, 0, 2);
    });
}

void TfmWorkMode::ShowAllReasons()
{
    QDialog Dialog(window());
    Dialog.setObjectName(QStringLiteral("fmChangeReasons"));
    Dialog.setWindowTitle(QStringLiteral("Причины изменения сведений о ККТ"));
    Dialog.setWindowModality(Qt::WindowModal);
    auto *Scroll = new QScrollArea(&Dialog);
    Scroll->setObjectName(QStringLiteral("scrAllReasons"));
    Scroll->setWidgetResizable(true);
    Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scroll->setFocusPolicy(Qt::NoFocus);
    auto *Content = new QWidget;
    auto *Layout = new QVBoxLayout(Content);
    Layout->setSpacing(6);
    constexpr int DialogWidth = 720;
    QList<QCheckBox *> Boxes;
    for (const QCheckBox *Band : std::as_const(FReasonBoxes)) {
        auto *Box = new QCheckBox(WrapText(Band->toolTip(), font(), DialogWidth - 90), Content);
        Box->setObjectName(QStringLiteral("chkFullReason") + Band->property("bit").toString());
        Box->setAccessibleName(Band->toolTip());
        Box->setChecked(Band->isChecked());
        Box->setEnabled(Band->isEnabled());
        Layout->addWidget(Box);
        Boxes.append(Box);
    }
    Layout->addStretch();
    Scroll->setWidget(Content);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    auto *Main = new QVBoxLayout(&Dialog);
    Main->addWidget(Scroll, 1);
    Main->addWidget(Buttons);
    // Each reason whole; on a small screen the list scrolls a reason at a time into view.
    const QScreen *Screen = screen();
    const int Room = Screen ? Screen->availableGeometry().height() - 80 : 600;
    Dialog.resize(DialogWidth, qMin(Room, Content->sizeHint().height() + Buttons->sizeHint().height() + 40));
    ConnectHandler(qApp, &QApplication::focusChanged, &Dialog, [Scroll, Content](QWidget *, QWidget *ANow) {
        if (ANow && Content->isAncestorOf(ANow))
            Scroll->ensureWidgetVisible(ANow, 0, 2);
    });
    if (Dialog.exec() != QDialog::Accepted)
        return;
    for (int I = 0; I < Boxes.size(); ++I)
        FReasonBoxes[I]->setChecked(Boxes[I]->isChecked());
}

void TfmWorkMode::SetBoxes(const QList<QCheckBox *> &ABoxes, uint32_t AValue)
{
    for (QCheckBox *Box : ABoxes)
        Box->setChecked(AValue >> Box->property("bit").toInt() & 1);
}

uint32_t TfmWorkMode::BoxesValue(const QList<QCheckBox *> &ABoxes)
{
    uint32_t Value = 0;
    for (const QCheckBox *Box : ABoxes)
        if (Box->isChecked())
            Value |= uint32_t(1) << Box->property("bit").toInt();
    return Value;
}

int TfmWorkMode::DefaultReasonIndex(bool AFirstTime, bool ANewFN)
{
    return !AFirstTime && !ANewFN ? 1 : 0;
}

void TfmWorkMode::UpdateAutomatNumber()
{
    SetEditEnabled(edtAutomatNumber, chkWorkMode2->isChecked());
}

void TfmWorkMode::FormShow()
{
    TDisconnectGuard Guard(Driver);
    UpdateAutomatNumber();
    const TRegParams &P = Controller().RegParams;

    const int StoredReason = P.ReasonCode - 1;
    if (P.ReasonCode != NotChosen && StoredReason >= 0 && StoredReason < cbReasonCode->count())
        cbReasonCode->setCurrentIndex(StoredReason);
    else
        cbReasonCode->setCurrentIndex(DefaultReasonIndex(P.FirstTime, P.NewFN));

    SetBoxes(FTaxBoxes, P.TaxSystem == NotChosen ? 0 : P.TaxSystem);
    SetBoxes(FWorkModeBoxes, P.WorkMode == NotChosen ? 0 : P.WorkMode);
    SetBoxes(FAgentBoxes, P.Agent == NotChosen ? ReadField(DeviceField::Agent) : P.Agent);

    const bool ShowReason = !P.FirstTime && !P.NewFN;
    lblReasonCode->setVisible(ShowReason);
    cbReasonCode->setVisible(ShowReason);

    if (!P.FirstTime) {
        if (P.OFDEnabled)
            edtAutomatNumber->setText(ReadField(DeviceField::AutomatNumber));
        if (Driver->FNGetFiscalizationResult() == 0) {
            if (P.WorkMode == NotChosen)
                SetBoxes(FWorkModeBoxes, Driver->WorkMode());
            if (P.TaxSystem == NotChosen)
                SetBoxes(FTaxBoxes, Driver->TaxType());
        }
    }
    ShowFFD12Sets();
}

void TfmWorkMode::ShowFFD12Sets()
{
    const TRegParams &P = Controller().RegParams;
    const bool Conditions = FFDHasUsageConditions(P.FFD);
    const bool Reasons = !P.FirstTime && FFDHasChangeReasons(P.FFD);
    if (Conditions)
        // The register keeps the conditions of its registration like the agent kinds.
        SetBoxes(FConditionBoxes, P.UsageConditions != NotChosenBits
                                      ? P.UsageConditions
                                      : uint32_t(ReadField(DeviceField::UsageConditions)));
    if (Reasons) {
        SetBoxes(FReasonBoxes, P.ChangeReasons != NotChosenBits ? P.ChangeReasons : 0);
        // The fiscal storage tells this reason itself: it was replaced or it was not.
        chkReasonNewFN->setChecked(P.NewFN);
        chkReasonNewFN->setEnabled(false);
        lblReasonCode->setVisible(false);
        cbReasonCode->setVisible(false);
    }
    lblUsageConditions->setVisible(Conditions);
    pnlUsageConditions->setVisible(Conditions);
    lblChangeReasons->setVisible(Reasons);
    btnAllReasons->setVisible(Reasons);
    pnlChangeReasons->setVisible(Reasons);
    scrFFD12->setVisible(Conditions || Reasons);
}

void TfmWorkMode::Next()
{
    if (BoxesValue(FTaxBoxes) == 0)
        throw Exception(QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
    CheckStorableEdit(edtAutomatNumber, QStringLiteral("Номер автомата"), DeviceField::AutomatNumber);
    TRegParams &P = Controller().RegParams;
    const bool Reasons = !P.FirstTime && FFDHasChangeReasons(P.FFD);
    if (Reasons) {
        TRegParams Checked = P;
        Checked.ChangeReasons = BoxesValue(FReasonBoxes);
        const QString Problem = ChangeReasonsProblem(Checked);
        if (!Problem.isEmpty())
            throw Exception(Problem);
    }
    P.WorkMode = uint8_t(BoxesValue(FWorkModeBoxes));
    P.TaxSystem = uint8_t(BoxesValue(FTaxBoxes));
    P.AutomatNumber = edtAutomatNumber->text();
    P.ReasonCode = cbReasonCode->currentIndex() + 1;
    P.Agent = uint8_t(BoxesValue(FAgentBoxes));
    if (FFDHasUsageConditions(P.FFD)) {
        P.UsageConditions = BoxesValue(FConditionBoxes);
        P.PrinterInAutomat = P.UsageConditions >> UsagePrinterInAutomatBit & 1;
    } else {
        P.PrinterInAutomat = false;
    }
    if (Reasons)
        P.ChangeReasons = BoxesValue(FReasonBoxes);
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
