#pragma once
// The page framework: the base class of every wizard page and the list that owns the pages.

#include <QList>
#include <QWidget>

#include <memory>

class TParamPages;

class TParamPage : public QWidget
{
    Q_OBJECT
public:
    // The page area of the main window at its designed size; a page that needs more room
    // resizes itself in its constructor.
    static constexpr int DesignedWidth = 730;
    static constexpr int DesignedHeight = 351;

    explicit TParamPage(QWidget *AParent = nullptr);
    ~TParamPage() override;

    // The page from which this page was last entered by a forward step.
    TParamPage *PrevPage = nullptr;

    void SetOwner(TParamPages *AOwner);
    TParamPages *Owner() const { return FOwner; }
    int Index() const;
    QString Info() const { return GetInfo(); }
    QString Caption() const { return windowTitle(); }
    int Tag() const { return FTag; }
    void SetTag(int ATag) { FTag = ATag; }

    virtual QString GetInfo() const { return QString(); }
    virtual void CloseEvent() {}
    virtual void Next() {}
    virtual void Prev() {}
    virtual void UpdatePage() {}
    virtual void SetDefaults() {}
    virtual void UpdateObject() {}
    virtual void Home() {}

    // The show handler: runs each time the page becomes the displayed page.
    virtual void FormShow() {}

private:
    friend class TParamPages;
    TParamPages *FOwner = nullptr;
    int FTag = 0;
};

class TParamPages
{
public:
    TParamPages() = default;
    TParamPages(const TParamPages &) = delete;
    TParamPages &operator=(const TParamPages &) = delete;
    ~TParamPages();

    int Count() const { return FList ? int(FList->size()) : 0; }
    TParamPage *Items(int AIndex) const { return FList->at(AIndex); }
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int AValue) { FPageIndex = AValue; }
    // Whether the internal list exists (only while the list holds pages).
    bool HasList() const { return FList != nullptr; }

    void CloseEvent();
    void UpdatePage();
    void UpdateObject();
    int PageIndexByTag(int ATag) const;
    int IndexOfPage(const TParamPage *APage) const;

private:
    friend class TParamPage;
    void InsertPage(TParamPage *APage);
    void RemovePage(TParamPage *APage);

    std::unique_ptr<QList<TParamPage *>> FList;
    int FPageIndex = 0;
};
