#pragma once
// The engine's messages travel through signals, across threads and in QVariants.
#include "core/engine/engine_messages.h"

#include <QMetaType>

Q_DECLARE_METATYPE(core::engine::RenderJob)
Q_DECLARE_METATYPE(core::engine::WorkUnit)
Q_DECLARE_METATYPE(core::engine::Opened)
Q_DECLARE_METATYPE(core::engine::OpenFailed)
Q_DECLARE_METATYPE(core::engine::PageSizes)
Q_DECLARE_METATYPE(core::engine::PageFailed)
Q_DECLARE_METATYPE(core::engine::OutlineRead)
Q_DECLARE_METATYPE(core::engine::TextFound)
Q_DECLARE_METATYPE(core::engine::TextSelected)
