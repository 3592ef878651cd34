#pragma once
// The pages whose main control is a list of choices: the work to do, the client, the link to
// the register and the link to the ОФД.

#include "core/ParamPage.h"

#include <QListWidget>

// The choice lists of the wizard: bold Arial 16 px, rows 30 px high, no border, the page's
// colour; a double click goes on as "Далее >" does.
class TChoiceList : public QListWidget
{
    Q_OBJECT
public:
    explicit TChoiceList(QWidget *AParent = nullptr);
    void SetItems(const QStringList &AItems);
    // Fits the height to the rows and centres the list horizontally in its parent.
    void CentreInParent(int ATop);
    // The row of the selected item, -1 when no item is selected (a current row that is not
    // selected counts as none).
    int SelectedIndex() const;
};

// A page with the choice list "listBox" centred near its top. On show the first choice is
// selected and the list has the focus.
class TChoicePage : public TParamPage
{
    Q_OBJECT
public:
    TChoicePage(const QStringList &AItems, int AListTop, QWidget *AParent = nullptr);

    void FormShow() override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;
    // The choices, replaced; the list keeps its place.
    void SetItems(const QStringList &AItems);
    void SelectFirst();
    int SelectedIndex() const { return listBox->SelectedIndex(); }
    // Places the page's own controls beside the centred list: on every resize and whenever the
    // choices change. A page that has any calls it at the end of its constructor as well.
    virtual void PlaceControls() {}

    TChoiceList *listBox = nullptr;

private:
    void Place();

    int FListTop;
};
