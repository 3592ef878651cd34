#include "pages/PageUtils.h"

#include "base/Exceptions.h"
#include "controller/untController.h"
#include "registration/RegCodes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void SetEditEnabled(QWidget *AEdit, bool AEnable)
{
    AEdit->setEnabled(AEnable);
    QPalette Palette = AEdit->palette();
    const QPalette &Standard = QApplication::palette();
    Palette.setColor(QPalette::Base, AEnable ? Standard.color(QPalette::Base) : Standard.color(QPalette::Button));
    AEdit->setPalette(Palette);
}

void CheckStorableEdit(const QLineEdit *AEdit, const QString &AName, bool ASecret)
{
    CheckStorableText(AName, AEdit->text(), ASecret);
}

void SetDigitsOnly(QLineEdit *AEdit)
{
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), AEdit));
}

int NumberFromText(const QString &AText, const QString &AFieldName)
{
    bool Ok = false;
    const int Number = AText.toInt(&Ok);
    if (!Ok)
        throw Exception(QStringLiteral("Поле \"") + AFieldName + QStringLiteral("\": \"") + AText
                        + QStringLiteral("\" не является целым числом"));
    return Number;
}

QFont BoldArial(int APixelSize)
{
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(APixelSize);
    Font.setBold(true);
    return Font;
}

TChoiceList::TChoiceList(QWidget *AParent) : QListWidget(AParent)
{
    setFont(BoldArial(16));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QListWidget { background: palette(button); }"
                                 "QListWidget::item { height: 30px; padding-left: 2px; }"));
    connect(this, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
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
