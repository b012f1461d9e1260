// Built while the program has no database layer: the step must fail, never pass as done.
#include "core/error.hpp"
#include "update/database_step.hpp"

namespace vuz::update {

void database_step(UpdateRunParts&) {
    throw Error("A etapa do banco de dados não está disponível nesta versão do atualizador");
}

} // namespace vuz::update
