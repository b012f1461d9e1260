#pragma once
// The run's database step for the ERP's main program: bring the database up to BaseTag.
#include "update/update_run.hpp"

namespace vuz::update {

// ConexaoFB, lerregistro and, when the tag differs from BaseTag, baixascriptbd. False when
// the script did not complete; its message has been shown already.
bool database_step(UpdateRunParts& parts);

} // namespace vuz::update
