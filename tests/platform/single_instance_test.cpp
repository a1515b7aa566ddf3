/*
 * Checks the lock that lets one instance run per user and display: first among SingleInstance
 * objects in a single process, then between a process and its forked child that dies without
 * cleaning up. Each test uses a temporary folder of its own and sets DISPLAY before it constructs
 * an instance, so the tests do not meet each other's locks.
 */
#include "platform/session/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/scoped_env.h"
#include "support/temporary_folder.h"

namespace {

using platform::SingleInstance;
using testsupport::ScopedEnv;
using testsupport::TemporaryFolder;

TEST(SingleInstance, SecondInstanceOfTheSameUserAndDisplayIsRefused) {
    TemporaryFolder folder;
    const ScopedEnv display("DISPLAY", ":71");
    {
        SingleInstance first("kelvane", folder.Path());
        SingleInstance second("kelvane", folder.Path());
        EXPECT_TRUE(first.IsFirst());
        EXPECT_FALSE(second.IsFirst());

        // Another display of the same user runs its own instance (the display is read once, at
        // the start).
        const auto otherDisplay = [&] {
            const ScopedEnv other("DISPLAY", ":72");
            return std::make_unique<SingleInstance>("kelvane", folder.Path());
        }();
        EXPECT_TRUE(otherDisplay->IsFirst());
    }
    // The block above destroyed the earlier holders, so the same name, folder and display can be
    // locked again.
    SingleInstance afterTheFirstEnded("kelvane", folder.Path());
    EXPECT_TRUE(afterTheFirstEnded.IsFirst());

    // A lock that cannot be made is no other instance: the program runs.
    SingleInstance withoutLock("kelvane", folder.File("missing/folder"));
    EXPECT_TRUE(withoutLock.IsFirst());
}

TEST(SingleInstance, LockOfALiveProcessHoldsAndOfADeadOneIsTakenOver) {
    TemporaryFolder folder;
    const ScopedEnv display("DISPLAY", ":73");
    // The ready pipe tells the parent that the child has tried the lock; the finish pipe keeps the
    // child alive until the parent has looked.
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto* lock = new SingleInstance("kelvane", folder.Path());  // never released: the process dies
        char byte = lock->IsFirst() ? '1' : '0';
        // _exit skips destructors and exit handlers, so the child tidies up neither the lock nor
        // the test framework's state.
        if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
        if (::read(finish[0], &byte, 1) < 0) ::_exit(2);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, '1');
    EXPECT_FALSE(SingleInstance("kelvane", folder.Path()).IsFirst()) << "a live instance's lock was taken";

    // Reaping the child before the checks makes sure the lock's holder is dead, not merely about
    // to end.
    ASSERT_EQ(::write(finish[1], "x", 1), 1);
    ::waitpid(holder, nullptr, 0);
    bool lockLeftBehind = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        lockLeftBehind = lockLeftBehind || entry.path().extension() == ".lock";
    }
    EXPECT_TRUE(lockLeftBehind) << "the dead process should have left its lock file";
    EXPECT_TRUE(SingleInstance("kelvane", folder.Path()).IsFirst())
        << "a dead process's lock was not taken over";
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
}

}  // namespace
