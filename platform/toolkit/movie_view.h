#pragma once

#include "toolkit/movie.h"
#include "toolkit/view.h"
#include "velmora/lib/api.h"

#include <memory>

namespace velmora::toolkit {

/// Shows a movie's current frame, stretched over the view. It is clear until the first one.
class VELMORA_API movie_view : public view {
public:
    movie_view(const lib::rect& frame, std::shared_ptr<movie> shown);
    ~movie_view() override;

    /// The part of each frame that shows. At first it is the whole.
    void setSourceRect(const lib::rect& part);

protected:
    void drawRect(const lib::rect& dirty) override;

private:
    void show_frame(rgb_frame frame);

    const std::shared_ptr<movie> m_movie;
    lib::critical_section m_lock;
    lib::rect m_source_rect VELMORA_GUARDED_BY(m_lock);
    rgb_frame m_current VELMORA_GUARDED_BY(m_lock);
};

}  // namespace velmora::toolkit
