/*
 * Holds the run's settings record, which starts from its member defaults.
 */
#include "core/job_settings.h"

JobSettingsRecord JobSettings;
