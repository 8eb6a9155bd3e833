#pragma once

// The report layer is a static library inside the module; its failure type is
// marked visible so that a catch by type works across shared-library borders.
#define EXPEDICAO_REPORT_EXPORT __attribute__((visibility("default")))
