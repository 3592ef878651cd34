#include "pages/fmuOpenRegParamsQ9.h"

#include "core/Dialogs.h"
#include "core/Exceptions.h"
#include "core/untController.h"
#include "files/ParamFileReader.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationBefore.h"
#include "registration/RegCodes.h"

#include <QLabel>

TfmOpenRegParamsQ9::TfmOpenRegParamsQ9(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmOpenRegParamsQ9"));
    setWindowTitle(QStringLiteral("Открыть файл с парметрами (Q9)"));

    auto *lblHint =
        new QLabel(QStringLiteral("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setFont(BoldArial(16));
    lblHint->setGeometry(20, 30, 690, 30);
}

void TfmOpenRegParamsQ9::Next()
{
    const QString FileName = Dialogs().OpenFileName(QStringLiteral("Открыть файл с параметрами"),
                                                    QStringLiteral("*.txt (*.txt);;*.* (*.*)"), QString());
    if (FileName.isEmpty())
        return;
    TRegParams &Params = Controller().RegParams;
    ReadRegParamsFile(Params, FileName);
    if (!Params.FirstTime && FFDHasChangeReasons(Params.FFD)) {
        // These formats take the set of reasons in place of the one code.
        if (ChosenBits(Params.ChangeReasons) == 0)
            throw Exception(QStringLiteral("Не найден параметр \"") + ChangeReasonsFileWord.toString()
                            + u'"');
        const QString Problem = ChangeReasonsProblem(Params);
        if (!Problem.isEmpty())
            throw Exception(Problem);
    } else if (!Params.FirstTime && !Params.NewFN && Params.ReasonCode < 0) {
        throw Exception(QStringLiteral("Не найден параметр \"Код причины перерегистрации\""));
    }
    TDisconnectGuard Guard;
    CheckDriverResult(Driver->FNGetSerial());
    Params.FNSerial = Driver->SerialNumber();
    CheckDriverResult(Driver->ReadSerialNumber());
    Params.KKTSerial = Driver->SerialNumber();
    Controller().NextPageClass = &TfmFiscalizationBefore::staticMetaObject;
}
