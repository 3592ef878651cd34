// The pages built from the page kit (the labelled form and the choice list) at the window's
// designed size, with their longest texts and their warnings shown: nothing is cut off, nothing
// overlaps, the window keeps its size, and a label leads to its control.
#include "pages/PageForm.h"
#include "pages/fmuEnterSerial.h"
#include "pages/fmuEthernetParams.h"
#include "pages/fmuFFD.h"
#include "pages/fmuINN.h"
#include "pages/fmuKKTParamsQ9.h"
#include "pages/fmuOFDParams.h"
#include "pages/fmuRNDISParams.h"
#include "pages/fmuSelectClientType.h"
#include "pages/fmuSelectNetType.h"
#include "pages/fmuSelectPortType.h"
#include "pages/fmuSelectWorkType.h"
#include "pages/fmuTCPParams.h"
#include "pages/fmuUserParams.h"
#include "pages/fmuWiFiParams.h"
#include "support/PageTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// What a page shows at its longest: a label's text (left as it is when empty) made visible, as
// a run shows it (the result of the TCP check, the firmware warning, the register's and the
// storage's lines, the warnings of a re-registration and of a serial number already set).
struct TShownText
{
    TParamPageClass Page;
    const char *Label;
    const char16_t *Text;
};
const TShownText ShownTexts[] = {
    {&TfmTCPParams::staticMetaObject, "lblInfo",
     u"Найдено устройство Касса-100Ф (модель с длинным названием), Зав. номер: 00123456789012345678\r\n"
     u"Для продолжения нажмите \"Далее\""},
    {&TfmFFD::staticMetaObject, "lblInfo",
     u"Внимание! Для фискализации ККТ с ФФД 1.05 рекомендуется прошивка от 14.06.2017 или выше\r\n"
     u"Текущая версия прошивки: 20.02.2018"},
    {&TfmSelectWorkType::staticMetaObject, "lblDevice", u"Касса-100Ф, зав. номер 00123456789012345678"},
    {&TfmSelectWorkType::staticMetaObject, "lblFN",
     u"ФН 9999078900004312: зарегистрирован, действует до 21.12.2029; срок действия истекает через 30 дн., "
     u"замените ФН"},
    {&TfmINN::staticMetaObject, "lblInfo", u""},
    {&TfmEnterSerial::staticMetaObject, "lblSerialEntered", u""},
};

void ShowLongestTexts(TParamPage &APage)
{
    for (const TShownText &T : ShownTexts) {
        if (APage.metaObject() != T.Page)
            continue;
        auto *Label = APage.findChild<QLabel *>(QLatin1String(T.Label));
        ASSERT_NE(Label, nullptr) << T.Label;
        if (const QString Text = QString::fromUtf16(T.Text); !Text.isEmpty())
            Label->setText(Text);
        Label->show();
    }
}

void ExpectLaidOutWell(TParamPage &APage)
{
    const char *Page = APage.metaObject()->className();
    QList<QWidget *> Shown;
    for (QWidget *Child : APage.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (Child->isVisibleTo(&APage))
            Shown.append(Child);
    ASSERT_FALSE(Shown.isEmpty()) << Page;
    for (QWidget *Child : Shown) {
        const QString Name =
            Child->objectName().isEmpty() ? QLatin1String(Child->metaObject()->className()) : Child->objectName();
        const QRect R = Child->geometry();
        EXPECT_TRUE(APage.rect().contains(R)) << Page << " " << Name.toStdString();
        if (auto *Label = qobject_cast<QLabel *>(Child)) {
            if (Label->wordWrap())
                EXPECT_LE(Label->heightForWidth(R.width()), R.height()) << Page << " " << Name.toStdString();
            else
                EXPECT_LE(Label->sizeHint().width(), R.width()) << Page << " " << Name.toStdString();
        } else if (auto *Check = qobject_cast<QCheckBox *>(Child)) {
            EXPECT_LE(Check->sizeHint().width(), R.width()) << Page << " " << Name.toStdString();
        } else if (qobject_cast<QLineEdit *>(Child) || qobject_cast<QComboBox *>(Child)
                   || qobject_cast<QPushButton *>(Child)) {
            EXPECT_GE(R.height(), Child->sizeHint().height()) << Page << " " << Name.toStdString();
        }
        for (QWidget *Other : Shown)
            if (Other != Child && Other->geometry().intersects(R))
                ADD_FAILURE() << Page << ": " << Name.toStdString() << " overlaps "
                              << Other->objectName().toStdString();
    }
}

// The control that Tab leads to from AFrom.
QWidget *NextByTab(QWidget *AFrom)
{
    QWidget *W = AFrom->nextInFocusChain();
    while (W != AFrom && !(W->focusPolicy() & Qt::TabFocus))
        W = W->nextInFocusChain();
    return W;
}

class TPageKit : public TPageTest
{
protected:
    void SetUp() override
    {
        TPageTest::SetUp();
        OpenWindow();
    }
};

} // namespace

TEST_F(TPageKit, PagesFitTheWindowWithTheirLongestTextsAndWarnings)
{
    // The window is as designed: no page asks for more room.
    EXPECT_EQ(Window->size(), QSize(730, 458));
    const TParamPageClass Classes[] = {
        &TfmUserParams::staticMetaObject,       &TfmINN::staticMetaObject,
        &TfmKKTParamsQ9::staticMetaObject,      &TfmTCPParams::staticMetaObject,
        &TfmOFDParams::staticMetaObject,        &TfmFFD::staticMetaObject,
        &TfmEnterSerial::staticMetaObject,      &TfmEthernetParams::staticMetaObject,
        &TfmWiFiParams::staticMetaObject,       &TfmRNDISParams::staticMetaObject,
        &TfmSelectPortType::staticMetaObject,   &TfmSelectWorkType::staticMetaObject,
        &TfmSelectClientType::staticMetaObject, &TfmSelectNetType::staticMetaObject,
    };
    for (TParamPageClass Class : Classes) {
        TParamPage *Page = Window->PageOfClass(Class);
        ASSERT_NE(Page, nullptr) << Class->className();
        EXPECT_LE(Page->minimumSizeHint().width(), TParamPage::DesignedWidth) << Class->className();
        EXPECT_LE(Page->minimumSizeHint().height(), TParamPage::DesignedHeight) << Class->className();
        Page->setGeometry(0, 0, TParamPage::DesignedWidth, TParamPage::DesignedHeight);
        Page->show();
        Page->raise();
        ShowLongestTexts(*Page);
        QCoreApplication::processEvents();
        ExpectLaidOutWell(*Page);
        EXPECT_FALSE(SaveShot(*Page, QStringLiteral("kit_") + QLatin1String(Class->className())).isEmpty());
        Page->hide();
    }
}

TEST(PageForm, RowsStandInTheOrderAddedWithTheirLabelsLeadingToTheirControls)
{
    QWidget Page;
    Page.resize(TParamPage::DesignedWidth, TParamPage::DesignedHeight);
    TPageForm Form(&Page, 200);
    QLabel *Hint = Form.AddHint(QStringLiteral("Подсказка"));
    QLineEdit *First = Form.AddEdit("edtFirst", QStringLiteral("&Первое:"), 5);
    QLabel *FirstLabel = Form.LastLabel();
    QCheckBox *Check = Form.AddCheck("chkSecond", QStringLiteral("Второе"));
    EXPECT_EQ(Form.LastLabel(), nullptr); // a check box carries its own text
    QLineEdit *Port = Form.AddPortEdit(QStringLiteral("7779"));
    QLabel *Note = Form.AddNote("lblNote", QStringLiteral("Примечание"));
    Page.show();
    QCoreApplication::processEvents();

    EXPECT_EQ(Hint->objectName(), QStringLiteral("lblHint"));
    EXPECT_EQ(FirstLabel->buddy(), First);
    EXPECT_EQ(First->maxLength(), 5);
    EXPECT_EQ(Port->objectName(), QStringLiteral("edtTCPPort"));
    EXPECT_EQ(Port->text(), QStringLiteral("7779"));
    EXPECT_NE(Port->validator(), nullptr); // digits only
    // Top to bottom and, for the keyboard, one after the other.
    EXPECT_LT(Hint->geometry().bottom(), First->y());
    EXPECT_LT(First->geometry().bottom(), Check->y());
    EXPECT_LT(Check->geometry().bottom(), Port->y());
    EXPECT_LT(Port->geometry().bottom(), Note->y());
    EXPECT_EQ(NextByTab(First), Check);
    EXPECT_EQ(NextByTab(Check), Port);
    // The controls of a narrow form are as wide as asked and stand centred, in one column.
    EXPECT_EQ(First->width(), 200);
    EXPECT_EQ(First->x(), Check->x());
    EXPECT_LT(qAbs(FirstLabel->x() + (First->geometry().right() - FirstLabel->x()) / 2 - Page.width() / 2), 2);
}
