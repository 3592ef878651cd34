// Starting the searches of many ports from a thread of their own.
#include "device/SearchStarter.h"
#include "emulator/VirtualBench.h"
#include "emulator/VirtualRegister.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class SearchStarterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetVirtualRegisterForTest();
        VirtualBench().Clear();
    }
    // Everything started, taken and finished; the searches gathered in Searches.
    bool CollectAll()
    {
        return WaitFor(
            [&] {
                const bool Done = Starter.Done();
                Searches.append(Starter.Take());
                if (!Done)
                    return false;
                for (const auto &Search : std::as_const(Searches))
                    if (!Search->GetState().Finished)
                        return false;
                return true;
            },
            20000);
    }
    static QList<int> Range(int AFirst, int ALast)
    {
        QList<int> Result;
        for (int I = AFirst; I <= ALast; ++I)
            Result.append(I);
        return Result;
    }

    TSearchStarter Starter;
    QList<std::shared_ptr<ISearchDevice>> Searches;
    std::atomic<int> Changes{0};
    std::function<void()> Count = [this] { ++Changes; };
};

} // namespace

TEST_F(SearchStarterTest, OneSearchAPortInPortOrderWithTheGivenParameters)
{
    TVirtualRegister R = MakeVirtualRegister(QStringLiteral("kkt1"), VirtualModelWithOFD);
    R.Baudrate = 4800;
    VirtualBench().AddRegister(R);
    for (int Com = 1; Com <= 40; ++Com)
        VirtualBench().AddPort(Com, Com == 17 ? R.Id : QString());
    TSearchParamsRec Params;
    Params.Timeout = 300;
    Starter.Start(Range(1, 40), Params, Count);
    ASSERT_TRUE(CollectAll());
    ASSERT_EQ(Searches.size(), 40);
    for (int I = 0; I < 40; ++I) {
        const TSearchParamsRec Got = Searches[I]->GetParams();
        EXPECT_EQ(Got.PortNumber, I + 1);
        EXPECT_EQ(Got.Timeout, 300);
        EXPECT_EQ(Got.Baudrate, I + 1 == 17 ? 4800 : 0);
        EXPECT_EQ(Searches[I]->GetState().Succeded, I + 1 == 17);
    }
    // Each search's end and the end of the starting were told.
    Starter.Wait();
    EXPECT_EQ(Changes, 41);
    EXPECT_EQ(Starter.TakeError(), nullptr);
}

TEST_F(SearchStarterTest, NoPortsIsDoneAtOnce)
{
    Starter.Start({}, TSearchParamsRec(), Count);
    EXPECT_TRUE(Starter.Done());
    EXPECT_TRUE(Starter.Take().isEmpty());
    EXPECT_EQ(Changes, 0);
}

TEST_F(SearchStarterTest, AStopReachesEverySearchStartedAndStartsNoMore)
{
    // Stopped while it starts: whatever was started ends cancelled, whether it was taken
    // before the stop or not.
    VirtualBench().SetTimeScale(0.1);
    for (int Com = 1; Com <= 200; ++Com)
        VirtualBench().AddPort(Com);
    Starter.Start(Range(1, 200), TSearchParamsRec(), Count);
    ASSERT_TRUE(WaitFor([&] {
        Searches.append(Starter.Take());
        return !Searches.isEmpty();
    }));
    for (const auto &Search : std::as_const(Searches))
        Search->Stop(); // the caller stops what it took
    Starter.Stop();
    ASSERT_TRUE(CollectAll());
    for (const auto &Search : std::as_const(Searches))
        EXPECT_EQ(Search->GetState().Text, QStringLiteral("Поиск отменен"));
}

TEST_F(SearchStarterTest, NoDriverEndsTheStartingWithItsErrorOnce)
{
    VirtualBench().AddPort(1);
    VirtualBench().AddPort(2);
    VirtualBench().SetDriverInstalled(false);
    Starter.Start({1, 2}, TSearchParamsRec(), Count);
    Starter.Wait();
    EXPECT_TRUE(Starter.Done());
    EXPECT_TRUE(Starter.Take().isEmpty());
    EXPECT_EQ(Changes, 1);
    std::exception_ptr Error = Starter.TakeError();
    ASSERT_NE(Error, nullptr);
    EXPECT_EQ(Starter.TakeError(), nullptr);
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception &E) {
        EXPECT_STREQ(E.what(), "Драйвер ККТ не установлен");
    }
    VirtualBench().SetDriverInstalled(true);
}
