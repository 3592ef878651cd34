#pragma once

#include "core/ParamPage.h"
#include "registration/OFDFieldTable.h"

#include <array>

class QLineEdit;
class QPushButton;
struct TRegParams;

class TfmOFDParams : public TParamPage
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfmOFDParams(QWidget *AParent = nullptr);

    void FormShow() override;
    void Next() override;

private:
    void ReadFromKKT();
    void CheckValues() const;
    // The edits as they would be stored; raises when the port is not a number.
    void SaveToKKT(TRegParams &AParams) const;
    // The link set-up route writes the settings into the register at once.
    static void WriteToRegister(const TRegParams &AParams);
    void btnOpenFileClick();
    void btnSaveFileClick();

    QLineEdit *Edit(TOFDField AField) const { return FEdits[size_t(AField)]; }

    std::array<QLineEdit *, OFDFieldTable.size()> FEdits{}; // one a row of OFDFieldTable
    QPushButton *btnOpenFile = nullptr;
    QPushButton *btnSaveFile = nullptr;
};
