#include "pages/fmuINN.h"

TfmINN::TfmINN(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmINN"));
    setWindowTitle(QStringLiteral("Введите ИНН и РНМ ККТ"));
}
