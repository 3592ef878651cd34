#pragma once

#include "core/ParamPage.h"

#include <QList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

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
    static void SetBoxes(const QList<QCheckBox *> &ABoxes, int AValue);
    static uint8_t BoxesValue(const QList<QCheckBox *> &ABoxes);

    QList<QCheckBox *> FTaxBoxes;
    QList<QCheckBox *> FWorkModeBoxes;
    QList<QCheckBox *> FAgentBoxes;
    QCheckBox *chkWorkMode2 = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QLabel *lblReasonCode = nullptr;
    QComboBox *cbReasonCode = nullptr;
};
