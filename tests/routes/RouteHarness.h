#pragma once
// A fresh wizard on a fresh virtual-register bench, driven through its real buttons.

#include "support/PageTestUtils.h"

#include "core/Dialogs.h"
#include "core/fmuMain.h"
#include "emulator/VirtualRegister.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TRouteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FreshBench();
        Window = MakeMainWindow();
    }
    void TearDown() override
    {
        if (Window)
            Window->close();
        Window.reset();
    }

    TParamPage *ShownPage() const { return Window->Page(Window->PageIndex()); }
    QString Shown() const { return QLatin1String(ShownPage()->metaObject()->className()); }
    template <class T> T *Control(const char *AName) const
    {
        T *Found = ShownPage()->findChild<T *>(QLatin1String(AName));
        if (!Found)
            Found = Window->findChild<T *>(QLatin1String(AName));
        return Found;
    }
    bool Enabled(const char *AButton) const { return Control<QAbstractButton>(AButton)->isEnabled(); }
    void Click(const char *AButton)
    {
        QAbstractButton *Button = Control<QAbstractButton>(AButton);
        ASSERT_NE(Button, nullptr) << AButton;
        ASSERT_TRUE(Button->isEnabled()) << AButton << " on " << Shown().toStdString();
        ::Click(Button);
    }
    // "Далее >" with the keyboard, as a person would.
    void PressEnter() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Window.get(), Qt::Key_Return); }
    void Next() { Click("btnNext"); }
    void Type(const char *AEdit, const QString &AText)
    {
        auto *Edit = Control<QLineEdit>(AEdit);
        ASSERT_NE(Edit, nullptr) << AEdit;
        Edit->setFocus();
        Edit->selectAll();
        Edit->del();
        // Key events carry Latin-1 text only; other text goes in as typed in one piece.
        bool Latin1 = true;
        for (QChar C : AText)
            Latin1 = Latin1 && C.unicode() < 128;
        if (Latin1)
            QTest::keyClicks(Edit, AText);
        else
            Edit->insert(AText);
    }
    void Choose(const char *AList, int ARow)
    {
        auto *List = Control<QListWidget>(AList);
        ASSERT_NE(List, nullptr) << AList;
        List->setCurrentRow(ARow);
    }
    // The errors shown so far, then forgotten.
    QStringList TakeErrors()
    {
        QStringList Errors = Dialogs.Errors();
        Dialogs.Clear();
        return Errors;
    }

    TScriptedDialogs Dialogs;
    std::unique_ptr<TfmMain> Window;
};
