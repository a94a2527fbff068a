// The operating system's services are swapped by tests while threads left
// running (a poller let go, work apart) still call them.
#include "comum/SistemaTeste.h"
#include "platform/Sistema.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SeamSistema, TrocaEnquantoOutrasThreadsChamam)
{
    std::atomic<bool> fim{false};
    std::atomic<long> chamadas{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            while (!fim) {
                // Reads the services' own state: freed services would be read after their end.
                static_cast<void>(TSistema::Instancia().Monotonico());
                static_cast<void>(TSistema::Instancia().PastaExecutavel());
                ++chamadas;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        TSistemaInstalado sistema(QDir::tempPath());
        sistema->DefineMonotonico(i);
    }
    fim = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_GT(chamadas.load(), 0);
    // The real services are back, for the desktop as well.
    EXPECT_EQ(dynamic_cast<TSistemaTeste*>(&TSistema::Instancia()), nullptr);
    EXPECT_EQ(dynamic_cast<TSistemaTeste*>(&TInterfaceGrafica::Instancia()), nullptr);
}
