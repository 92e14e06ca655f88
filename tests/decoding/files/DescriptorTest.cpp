// A descriptor is closed once, whichever number the system gave it.
#include "decoding/files/Descriptor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

TEST(TDescriptor, ClosesWhatItOwnsOnceEvenDescriptorZero) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "x");
    // A program started with its standard input closed gets 0 for the first file it opens.
    const std::string result = RunInChild([&] {
        close(0);
        std::string seen;
        {
            TDescriptor first(open((dir / "in.txt").c_str(), O_RDONLY));
            seen += std::to_string(first.Get()) + " ";
            TDescriptor moved(std::move(first));
            seen += std::to_string(first.Get()) + " ";
        }
        seen += fcntl(0, F_GETFD) == -1 ? "closed" : "open";
        return seen;
    });
    EXPECT_EQ(result, "0 -1 closed");
}

TEST(TDescriptor, ClosesWhatItHeldWhenAnotherIsMovedIntoIt) {
    TTempDir dir;
    WriteFile(dir / "in.txt", "x");
    TDescriptor held(open((dir / "in.txt").c_str(), O_RDONLY));
    const int old = held.Get();
    held = TDescriptor(open((dir / "in.txt").c_str(), O_RDONLY));
    EXPECT_EQ(fcntl(old, F_GETFD), -1);
    EXPECT_NE(held.Get(), -1);
    EXPECT_EQ(held.Close(), 0);
    EXPECT_FALSE(held.IsOpen());
}
