#include "pages/fmuFiscalizationBefore.h"

#include "core/untController.h"
#include "pages/PageUtils.h"
#include "pages/fmuFiscalizationInfo.h"
#include "registration/RegProcedure.h"
#include "registration/RegReport.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {
constexpr int MemoLeft = 8;
constexpr int MemoTop = 32;
// The preview: two columns, labels padded to 24 characters, on screen only.
constexpr int PreviewWidth = 80;
constexpr int PreviewLabelWidth = 24;
} // namespace

TfmFiscalizationBefore::TfmFiscalizationBefore(QWidget *AParent) : TParamPage(AParent)
{
    setObjectName(QStringLiteral("fmFiscalizationBefore"));
    setWindowTitle(QStringLiteral("Регистрация ККТ"));

    lbl1 = new QLabel(this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(MemoLeft, 10, DesignedWidth - 2 * MemoLeft, 16);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    QFont MemoFont(QStringLiteral("Courier New"));
    MemoFont.setPointSize(9);
    MemoFont.setStyleHint(QFont::TypeWriter);
    Memo->setFont(MemoFont);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A preview of what is about to be registered: nothing typed here would be registered,
    // and Enter stays with "Далее >".
    Memo->setReadOnly(true);
    PlaceMemo();
}

void TfmFiscalizationBefore::PlaceMemo()
{
    // Anchored to all four sides of the page.
    Memo->setGeometry(MemoLeft, MemoTop, width() - 2 * MemoLeft, height() - MemoTop - MemoLeft);
}

void TfmFiscalizationBefore::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    PlaceMemo();
}

void TfmFiscalizationBefore::FormShow()
{
    TDisconnectGuard Disconnect;
    PlaceMemo();
    const TRegParams &Params = Controller().RegParams;
    lbl1->setText(Params.FirstTime
                      ? QStringLiteral("Будет произведена регистрация ККТ со следующими параметрами:")
                      : QStringLiteral("Будет произведена перерегистрация ККТ со следующими параметрами:"));
    FSlip.SetWidth(PreviewWidth);
    FSlip.SetWidth2(PreviewLabelWidth);
    FSlip.SetRightAligned(false);
    FSlip.Clear();
    FillRegistrationReport(FSlip, Params, false);
    Memo->setPlainText(FSlip.Lines().join(u'\n'));
}

void TfmFiscalizationBefore::Next()
{
    TDisconnectGuard Disconnect;
    WriteRegParams(Controller().RegParams);
    Controller().NextPageClass = &TfmFiscalizationInfo::staticMetaObject;
}
