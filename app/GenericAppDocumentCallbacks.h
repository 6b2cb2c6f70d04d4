#pragma once

#include "ui/kit/GenericAppDocumentMouseInterceptCallback.h"
#include "ui/kit/GenericAppDocumentPaintCallback.h"
