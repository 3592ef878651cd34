#include "pages/fmuKKTParamsQ9.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/ReportFiles.h"
#include "pages/PageUtils.h"
#include "pages/fmuOpenRegParamsQ9.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

TfmKKTParamsQ9::TfmKKTParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmKKTParamsQ9"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Q9)"));

    auto *lblFactoryCode = new QLabel(QStringLiteral("Код завода:"), this);
    lblFactoryCode->setObjectName(QStringLiteral("lblFactoryCode"));
    lblFactoryCode->setGeometry(20, 32, 130, 22);
    edtFactoryCode = new QLineEdit(this);
    edtFactoryCode->setObjectName(QStringLiteral("edtFactoryCode"));
    edtFactoryCode->setGeometry(160, 30, 260, 24);
    lblFactoryCode->setBuddy(edtFactoryCode);

    auto *lblAutomatNumber = new QLabel(QStringLiteral("Номер автомата:"), this);
    lblAutomatNumber->setObjectName(QStringLiteral("lblAutomatNumber"));
    lblAutomatNumber->setGeometry(20, 72, 130, 22);
    edtAutomatNumber = new QLineEdit(this);
    edtAutomatNumber->setObjectName(QStringLiteral("edtAutomatNumber"));
    edtAutomatNumber->setGeometry(160, 70, 260, 24);
    lblAutomatNumber->setBuddy(edtAutomatNumber);

    auto *lblHint = new QLabel(QStringLiteral("Нажмите \"Далее\", чтобы сохранить параметры ФР"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setFont(BoldArial(16));
    lblHint->setGeometry(20, 130, 690, 30);
}

void TfmKKTParamsQ9::Next()
{
    CheckStorableEdit(edtFactoryCode, QStringLiteral("Код завода"));
    CheckStorableEdit(edtAutomatNumber, QStringLiteral("Номер автомата"));
    TQ9KKTParamsRec Params;
    Params.FactoryCode = edtFactoryCode->text();
    Params.AutomatNumber = edtAutomatNumber->text();
    {
        // The register is free again before the dialog opens.
        TDisconnectGuard Guard(Driver);
        CheckDriverResult(Driver->ReadSerialNumber());
        Params.KKTSerial = Driver->SerialNumber();
        CheckDriverResult(Driver->GetDeviceMetrics());
        Params.KKTModel = Driver->UDescription();
        CheckDriverResult(Driver->FNGetSerial());
        Params.FNSerial = Driver->SerialNumber();
        CheckDriverResult(Driver->FNGetVersion());
        Params.FNModel = Driver->FNSoftVersion();
    }
    const QString FileName = Dialogs().SaveFileName(
        QStringLiteral("Сохранить параметры ФР"), QStringLiteral("*.txt (*.txt);;*.* (*.*)"),
        KKTParamsFileName(Params.KKTSerial, QDateTime::currentDateTime()), QStringLiteral("txt"));
    if (FileName.isEmpty())
        return;
    WriteKKTParamsFile(Params, FileName);
    Controller().NextPageClass = &TfmOpenRegParamsQ9::staticMetaObject;
}
