#include "pages/fmuKKTParamsQ9.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "files/ReportFiles.h"
#include "pages/PageForm.h"
#include "pages/PageUtils.h"
#include "pages/fmuOpenRegParamsQ9.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

TfmKKTParamsQ9::TfmKKTParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmKKTParamsQ9"));
    setWindowTitle(QStringLiteral("Сохранить параметры ФР (Q9)"));

    TPageForm Form(this, 260);
    edtFactoryCode = Form.AddEdit("edtFactoryCode", QStringLiteral("Код завода:"));
    Form.LastLabel()->setObjectName(QStringLiteral("lblFactoryCode"));
    edtAutomatNumber = Form.AddEdit("edtAutomatNumber", QStringLiteral("Номер автомата:"));
    Form.LastLabel()->setObjectName(QStringLiteral("lblAutomatNumber"));
    Form.AddHint(QStringLiteral("Нажмите \"Далее\", чтобы сохранить параметры ФР"))->setFont(BoldArial(16));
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
    const QString FileName = ChooseFileToSave(QStringLiteral("Сохранить параметры ФР"), TextFileKind,
                                              KKTParamsFileName(Params.KKTSerial, QDateTime::currentDateTime()));
    if (FileName.isEmpty())
        return;
    TellReplacedChars(FileName, WriteKKTParamsFile(Params, FileName));
    Controller().NextPageClass = &TfmOpenRegParamsQ9::staticMetaObject;
}
