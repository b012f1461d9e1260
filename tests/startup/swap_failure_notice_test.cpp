// The box the updater shows when a swap script that gave up starts it again with "/F".
#include "startup/swap_failure_notice.hpp"

#include <gtest/gtest.h>

namespace vuz {
namespace {

TEST(SwapFailureNotice, EachCodeSaysWhatHappened) {
    const std::string head = "A atualização não foi concluída: ";
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> box;
    } cases[] = {
        {{}, std::nullopt},
        {{"/C", "VOG.tmp"}, std::nullopt},
        {{"/F", "1"},
         head + "o programa continuou em uso por 30 minutos e não pôde ser substituído."},
        {{"/f", "2"}, head + "o pacote baixado não estava mais na pasta TEMP."},
        {{"/F", "3"},
         head + "o pacote baixado não pôde ser colocado no lugar do programa "
                "(ausente ou bloqueado); o programa anterior foi mantido."},
        // The scripts give 4 also when no program was installed: no backup was ever made.
        {{"/F", "4"},
         head + "o pacote baixado não pôde ser colocado no lugar do programa, e "
                "nenhum programa ficou com o nome dele; o programa anterior, se "
                "havia um, está na pasta com o nome da cópia de segurança."},
        {{"/F"}, head + "o script de atualização desistiu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
        EXPECT_EQ(swap_failure_notice(c.arguments), c.box);
    }
}

} // namespace
} // namespace vuz
