#include "pages/fmuSelectClientType.h"

#include "controller/untController.h"
#include "pages/fmuFFD.h"

TfmSelectClientType::TfmSelectClientType(QWidget *AParent)
    : TChoicePage({QStringLiteral("Юридическое лицо"), QStringLiteral("Индивидуальный предприниматель")}, 40, AParent)
{
    setObjectName(QStringLiteral("fmSelectClientType"));
    setWindowTitle(QStringLiteral("Выберите тип работы"));
}

void TfmSelectClientType::Next()
{
    Controller().Yur = SelectedIndex() == 0;
    Controller().NextPageClass = &TfmFFD::staticMetaObject;
}
