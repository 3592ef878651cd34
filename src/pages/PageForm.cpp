#include "pages/PageForm.h"

#include "pages/IPAddressEdit.h"
#include "pages/PageUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int FieldHeight = 24;
} // namespace

TPageForm::TPageForm(QWidget *APage, int AFieldWidth) : FPage(APage), FFieldWidth(AFieldWidth)
{
    FMain = new QVBoxLayout(APage);
    FMain->setContentsMargins(20, 20, 20, 12);
    FMain->setSpacing(14);
    FMain->addStretch(1);
}

void TPageForm::Insert(QLayout *ALayout)
{
    // Before the stretch that takes the room left over.
    FMain->insertLayout(FMain->count() - 1, ALayout);
}

QLabel *TPageForm::AddText(const QString &AText)
{
    auto *Label = new QLabel(AText, FPage);
    Label->setWordWrap(true);
    Label->setAlignment((FFieldWidth > 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    FMain->insertWidget(FMain->count() - 1, Label);
    FRows = nullptr;
    return Label;
}

QLabel *TPageForm::AddHint(const QString &AText)
{
    QLabel *Hint = AddText(AText);
    Hint->setObjectName(QStringLiteral("lblHint"));
    return Hint;
}

QLabel *TPageForm::AddNote(const char *AName, const QString &AText)
{
    QLabel *Note = AddText(AText);
    Note->setObjectName(QLatin1String(AName));
    return Note;
}

void TPageForm::AddLayout(QLayout *ALayout)
{
    Insert(ALayout);
    FRows = nullptr;
}

QGridLayout *TPageForm::Rows()
{
    if (FRows)
        return FRows;
    FRows = new QGridLayout;
    FRowCount = 0;
    FRows->setHorizontalSpacing(10);
    FRows->setVerticalSpacing(10);
    if (FFieldWidth > 0) {
        auto *Centre = new QHBoxLayout;
        Centre->addStretch(1);
        Centre->addLayout(FRows);
        Centre->addStretch(1);
        Insert(Centre);
    } else {
        FRows->setColumnStretch(1, 1);
        Insert(FRows);
    }
    return FRows;
}

void TPageForm::AddRow(QWidget *AField, const QString &ALabel)
{
    QGridLayout *Grid = Rows();
    const int Row = FRowCount++;
    if (FFieldWidth > 0)
        AField->setFixedWidth(FFieldWidth);
    AField->setMinimumHeight(FieldHeight);
    FLastLabel = nullptr;
    if (!ALabel.isEmpty()) {
        FLastLabel = new QLabel(ALabel, FPage);
        FLastLabel->setBuddy(AField);
        Grid->addWidget(FLastLabel, Row, 0, (FFieldWidth > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    Grid->addWidget(AField, Row, 1);
}

QLineEdit *TPageForm::AddEdit(const char *AName, const QString &ALabel, int AMaxLength)
{
    auto *Edit = new QLineEdit(FPage);
    Edit->setObjectName(QLatin1String(AName));
    if (AMaxLength > 0)
        Edit->setMaxLength(AMaxLength);
    AddRow(Edit, ALabel);
    return Edit;
}

TIPAddressEdit *TPageForm::AddAddress(const char *AName, const QString &ALabel)
{
    auto *Edit = new TIPAddressEdit(FPage);
    Edit->setObjectName(QLatin1String(AName));
    AddRow(Edit, ALabel);
    return Edit;
}

QLineEdit *TPageForm::AddPortEdit(const QString &AText)
{
    QLineEdit *Edit = AddEdit("edtTCPPort", QStringLiteral("Порт:"));
    SetDigitsOnly(Edit);
    Edit->setText(AText);
    return Edit;
}

QCheckBox *TPageForm::AddCheck(const char *AName, const QString &AText)
{
    auto *Check = new QCheckBox(AText, FPage);
    Check->setObjectName(QLatin1String(AName));
    AddRow(Check, QString());
    return Check;
}
