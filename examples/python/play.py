"""Plays a SMIL document without a window, and prints what starts and stops.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/play.py examples/welcome.smil
"""

import pathlib
import sys
import threading

import velmora


class Feedback(velmora.player_feedback):
    """The player calls these methods, mostly on a thread of its own."""

    def __init__(self):
        self.finished = threading.Event()

    def document_loaded(self, doc):
        print("loaded", doc.get_src_url())

    def document_started(self):
        print("playing")

    def document_stopped(self):
        print("finished")
        self.finished.set()

    def node_started(self, node):
        print("start", node.get_sig())

    def node_stopped(self, node):
        print("stop", node.get_sig())

    def node_focussed(self, node):
        pass


def make_host():
    sources = velmora.datasource_factory()
    sources.add_raw_factory(velmora.create_posix_datasource_factory())
    sources.add_audio_factory(velmora.get_ffmpeg_audio_datasource_factory())
    sources.add_audio_filter_finder(velmora.get_ffmpeg_audio_filter_finder())

    host = velmora.factories()
    host.init_factories()
    host.set_datasource_factory(sources)
    host.set_window_factory(velmora.create_none_window_factory())
    host.set_playable_factory(velmora.get_global_playable_factory())
    host.get_playable_factory().add_factory(velmora.create_sdl_playable_factory(host))
    return host


def play(path):
    host = make_host()
    document = velmora.create_from_url(host, str(pathlib.Path(path).resolve()))
    if document is None:
        sys.exit(f"cannot load {path}")

    feedback = Feedback()
    player = velmora.create_smil2_player(document, host, None)
    player.set_feedback(feedback)
    player.initialize()
    player.start()
    if not player.is_playing() and not player.is_done():
        sys.exit(f"{path} has nothing to play")
    feedback.finished.wait()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    play(sys.argv[1])
