#pragma once

#include "core/ParamPage.h"

#include <QList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class TfmWorkMode : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmWorkMode(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

    // The reason offered when none is stored: "2. Замена ОФД" in a re-registration that keeps
    // the fiscal storage (the only case in which the list is shown), "1. Замена ФН" otherwise.
    static int DefaultReasonIndex(bool AFirstTime, bool ANewFN);

private:
    void UpdateAutomatNumber();
    // Boxes that carry the bit they stand for (property "bit") and a set of such bits.
    static void SetBoxes(const QList<QCheckBox *> &ABoxes, uint32_t AValue);
    static uint32_t BoxesValue(const QList<QCheckBox *> &ABoxes);
    // The conditions of use (ФФД 1.2) and the reasons of a re-registration (ФФД 1.1 and 1.2).
    void CreateFFD12Sets(const QFont &AGroupFont);
    void ShowFFD12Sets();
    // Every reason's whole text in a window of its own; its ticks come back to the band on OK.
    void ShowAllReasons();

    QList<QCheckBox *> FTaxBoxes;
    QList<QCheckBox *> FWorkModeBoxes;
    QList<QCheckBox *> FAgentBoxes;
    QCheckBox *chkWorkMode2 = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QScrollArea *scrFFD12 = nullptr;
    QLabel *lblUsageConditions = nullptr;
    QWidget *pnlUsageConditions = nullptr;
    QLabel *lblChangeReasons = nullptr;
    QPushButton *btnAllReasons = nullptr;
    QWidget *pnlChangeReasons = nullptr;
    QList<QCheckBox *> FConditionBoxes;
    QList<QCheckBox *> FReasonBoxes;
    QCheckBox *chkReasonNewFN = nullptr;
};
