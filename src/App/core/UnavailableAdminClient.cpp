#include "App/core/UnavailableAdminClient.h"
