/*
 * Defines the one settings record that other files reach through an extern declaration.
 */
#include "driver/job_settings.h"

JobSettingsRecord JobSettings;
