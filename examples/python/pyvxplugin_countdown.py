"""A plug-in that plays <ref type="x-example/countdown" alt="3"/> by counting down on standard output.

    build/bin/velmora-play --trace --plugins examples/python examples/python/countdown.smil
"""

import velmora

TICK = 100  # in milliseconds of the document's clock, which stands still during a pause
MEDIUM_PRIORITY = 1


class Countdown(velmora.playable, velmora.event):
    """A playable for the player, and the event that it posts to itself."""

    def __init__(self, context, cookie, count, events):
        self.context = context
        self.cookie = cookie
        self.count = count
        self.events = events
        self.left = count

    def start(self, t):
        self.seek(t)
        self.context.started(self.cookie, t)
        self.resume()

    def fire(self):
        if self.left > 0:
            print("countdown", self.left)
            self.left -= 1
            self.resume()
        else:
            self.context.stopped(self.cookie, 0)

    def resume(self):
        self.stop()
        self.events.add_event(self, TICK, MEDIUM_PRIORITY)

    def stop(self):
        self.events.cancel_event(self, MEDIUM_PRIORITY)

    def pause(self, display):
        self.stop()

    def seek(self, t):
        self.left = self.count - int(t * 1000 / TICK)

    def get_dur(self):
        return False, 0  # not known in advance: the element ends when `stopped` is reported

    def get_cookie(self):
        return self.cookie

    def get_renderer(self):
        return None  # it draws nothing

    def wantclicks(self, want):
        pass

    def preroll(self, when, where, how_much):
        pass


class CountdownFactory(velmora.playable_factory):
    def __init__(self):
        pass  # the inherited initialiser would ask for a native factory to wrap

    def new_playable(self, context, cookie, node, events):
        if node.get_attribute_1("type") != "x-example/countdown":
            return None
        return Countdown(context, cookie, int(node.get_attribute_1("alt")), events)

    def new_aux_audio_playable(self, context, cookie, node, events, source):
        return None


def initialize(api_version, factories, gui_player):
    factories.get_playable_factory().add_factory(CountdownFactory())
