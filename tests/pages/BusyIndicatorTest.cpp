// The busy picture of the waiting pages: a 16x16 animation that runs only while it is shown.
#include "pages/BusyIndicator.h"
#include "support/PageTestUtils.h"

#include <QImage>
#include <QMovie>

#include <gtest/gtest.h>

TEST(BusyIndicator, AnimatedSixteenBySixteenWhileActive)
{
    QWidget Parent;
    auto *Busy = new TBusyIndicator(&Parent);
    Parent.show();
    QMovie *Movie = Busy->Movie();
    ASSERT_TRUE(Movie->isValid()) << Movie->lastErrorString().toStdString();
    EXPECT_EQ(Busy->size(), QSize(16, 16));
    EXPECT_GE(Movie->frameCount(), 4);
    EXPECT_FALSE(Busy->isVisible());
    EXPECT_FALSE(Busy->Active());

    // Every frame is a picture of its own: the dots go round.
    ASSERT_TRUE(Movie->jumpToFrame(0));
    const QImage First = Movie->currentImage();
    EXPECT_EQ(First.size(), QSize(16, 16));
    for (int I = 1; I < Movie->frameCount(); ++I) {
        ASSERT_TRUE(Movie->jumpToFrame(I));
        EXPECT_NE(Movie->currentImage(), First) << I;
    }

    Busy->SetActive(true);
    EXPECT_TRUE(Busy->isVisible());
    EXPECT_TRUE(Busy->Active());
    const int Start = Movie->currentFrameNumber();
    EXPECT_TRUE(WaitFor([&] { return Movie->currentFrameNumber() != Start; }));
    SaveShot(*Busy, QStringLiteral("BusyIndicator"));

    Busy->SetActive(false);
    EXPECT_FALSE(Busy->isVisible());
    EXPECT_FALSE(Busy->Active());
    EXPECT_EQ(Movie->state(), QMovie::NotRunning);
}
