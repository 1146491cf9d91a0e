#include "core/model/des_page_model.h"
