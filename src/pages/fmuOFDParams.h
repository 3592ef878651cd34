#pragma once

#include "core/ParamPage.h"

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

    QLineEdit *edtOFDServer = nullptr;
    QLineEdit *edtOFDPort = nullptr;
    QLineEdit *edtOFDName = nullptr;
    QLineEdit *edtOFDUrl = nullptr;
    QLineEdit *edtINNOFD = nullptr;
    QLineEdit *edtTaxOfficeURL = nullptr;
    QPushButton *btnOpenFile = nullptr;
    QPushButton *btnSaveFile = nullptr;
};
