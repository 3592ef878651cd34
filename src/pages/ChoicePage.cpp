#include "pages/ChoicePage.h"

#include "controller/untController.h"
#include "core/Dialogs.h"
#include "pages/PageUtils.h"

TChoiceList::TChoiceList(QWidget *AParent) : QListWidget(AParent)
{
    setFont(BoldArial(16));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListWidget { background: palette(button); }"
                                 "QListWidget::item { height: 30px; padding-left: 2px; }"));
    ConnectHandler(this, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TChoiceList::SetItems(const QStringList &AItems)
{
    clear();
    for (const QString &Text : AItems) {
        auto *Item = new QListWidgetItem(Text, this);
        Item->setSizeHint(QSize(0, 30));
    }
}

void TChoiceList::CentreInParent(int ATop)
{
    int Width = 0;
    const QFontMetrics Metrics(font());
    for (int I = 0; I < count(); ++I)
        Width = qMax(Width, Metrics.horizontalAdvance(item(I)->text()) + 24);
    Width = qMax(Width, 300);
    const int Rows = qMax(count(), 1);
    if (QWidget *Parent = parentWidget())
        setGeometry((Parent->width() - Width) / 2, ATop, Width, Rows * 30 + 4);
}

int TChoiceList::SelectedIndex() const
{
    const QList<QListWidgetItem *> Selected = selectedItems();
    return Selected.isEmpty() ? -1 : row(Selected.first());
}

TChoicePage::TChoicePage(const QStringList &AItems, int AListTop, QWidget *AParent)
    : TParamPage(AParent), FListTop(AListTop)
{
    listBox = new TChoiceList(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->SetItems(AItems);
    listBox->CentreInParent(FListTop);
}

void TChoicePage::FormShow()
{
    SelectFirst();
}

void TChoicePage::SelectFirst()
{
    listBox->setCurrentRow(0);
    listBox->setFocus();
}

void TChoicePage::SetItems(const QStringList &AItems)
{
    listBox->SetItems(AItems);
    Place();
}

void TChoicePage::resizeEvent(QResizeEvent *AEvent)
{
    TParamPage::resizeEvent(AEvent);
    Place();
}

void TChoicePage::Place()
{
    listBox->CentreInParent(FListTop);
    PlaceControls();
}
