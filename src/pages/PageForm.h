#pragma once
// The pages made of labelled rows (a label and its control) are laid out by one form: the
// page's hint, the rows and what stands below them, top to bottom in the order they are added,
// with the room left over at the bottom of the page.

#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TIPAddressEdit;

class TPageForm
{
public:
    // AFieldWidth > 0: every control of a row is that wide and the rows stand centred in the
    // page, the texts centred above and below them; 0: the controls reach the page's right
    // margin and the texts start at its left margin.
    explicit TPageForm(QWidget *APage, int AFieldWidth = 0);
    TPageForm(const TPageForm &) = delete;
    TPageForm &operator=(const TPageForm &) = delete;

    // The line that tells the user what to do on the page ("lblHint").
    QLabel *AddHint(const QString &AText);
    // A word-wrapped text below what was added so far: a result, a warning.
    QLabel *AddNote(const char *AName, const QString &AText = QString());
    // A row: ALabel, whose buddy the control becomes, and the control; without a label the
    // control stands in the controls' column.
    void AddRow(QWidget *AField, const QString &ALabel);
    QLineEdit *AddEdit(const char *AName, const QString &ALabel, int AMaxLength = 0);
    TIPAddressEdit *AddAddress(const char *AName, const QString &ALabel);
    // The TCP port: "edtTCPPort", labelled "Порт:", digits only, holding AText.
    QLineEdit *AddPortEdit(const QString &AText = QString());
    QCheckBox *AddCheck(const char *AName, const QString &AText);
    // Controls of the page's own, laid out by ALayout, below what was added so far.
    void AddLayout(QLayout *ALayout);
    // The label of the row added last; nullptr for a row without one.
    QLabel *LastLabel() const { return FLastLabel; }

private:
    // The rows' grid: the one of the rows just added, or a new one after a text.
    QGridLayout *Rows();
    QLabel *AddText(const QString &AText);
    void Insert(QLayout *ALayout);

    QWidget *FPage;
    int FFieldWidth;
    QVBoxLayout *FMain;
    QGridLayout *FRows = nullptr;
    int FRowCount = 0;
    QLabel *FLastLabel = nullptr;
};
