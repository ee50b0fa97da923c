"""What the tests of the module share."""

import contextlib
import io
import os
import pathlib
import subprocess
import tempfile
import threading
import unittest
import warnings

import velmora

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
BUILD_DIR = pathlib.Path(os.environ["VELMORA_BUILD_DIR"])
HANG_LIMIT = 60
MEDIUM = 1

LAYOUT = """<head><layout><root-layout width="200" height="100"/>
    <region xml:id="r" left="10" top="20" width="30" height="40" fit="fill" backgroundColor="#010203"/>
    </layout></head>"""


def implement(*types, **methods):
    """An instance of a new subclass of the types, with these functions as its methods."""
    members = {name: staticmethod(function) for name, function in methods.items()}
    return type("Implementation", types, {"__init__": lambda self: None, **members})()


def fail(*args):
    raise RuntimeError("as asked")


class Registry(velmora.global_playable_factory):
    """A host's own playable registry, which passes what its factories do not handle on to the process-wide one.
    So what one test adds is not asked in the next."""

    def __init__(self):
        self.factories = []

    def add_factory(self, factory):
        self.factories.append(factory)

    def new_playable(self, *args):
        return self.first_made("new_playable", args)

    def new_aux_audio_playable(self, *args):
        return self.first_made("new_aux_audio_playable", args)

    def first_made(self, operation, args):
        for factory in self.factories + [velmora.get_process_wide_playable_factory()]:
            if (made := getattr(factory, operation)(*args)) is not None:
                return made


def make_host(kind=velmora.factories):
    host = kind()
    host.init_factories()
    host.set_playable_factory(Registry())
    host.set_window_factory(velmora.create_none_window_factory())
    host.set_parser_factory(velmora.get_parser_factory())
    host.set_datasource_factory(velmora.datasource_factory())
    host.get_datasource_factory().add_raw_factory(velmora.create_posix_datasource_factory())
    return host


def load(content, host=None):
    text = f'<smil xmlns="http://www.w3.org/ns/SMIL" version="3.0">{content}</smil>'
    return velmora.create_from_string(host or make_host(), text, "test")


def run(*command, **environment):
    return subprocess.run(command, env=os.environ | environment, capture_output=True, text=True, timeout=HANG_LIMIT)


def run_player(*arguments, **environment):
    """Runs velmora-play as a user would: with none of what a sanitizer needs in this interpreter."""
    plain = dict.fromkeys(["LD_PRELOAD", "ASAN_OPTIONS", "PYTHONMALLOC"], "")
    return run(BUILD_DIR / "bin/velmora-play", "--gui", "offscreen", *arguments, **plain | environment)


class Case(unittest.TestCase):
    def setUp(self):
        self.enterContext(warnings.catch_warnings())
        warnings.filterwarnings("ignore", ".*missing attribute")
        self.folder = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))

    def write(self, name, content):
        path = self.folder / name
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(content.encode() if isinstance(content, str) else content)
        return str(path)

    def wait_for(self, event):
        self.assertTrue(event.wait(HANG_LIMIT))

    @contextlib.contextmanager
    def reports(self, *texts):
        """Expects the texts on standard error."""
        with contextlib.redirect_stderr(io.StringIO()) as output:
            yield
        for text in texts:
            self.assertIn(text, output.getvalue())

    def play(self, content, host):
        """Plays a document to its end, deletes the player, and returns the ids of the elements that started."""
        started = []
        finished = threading.Event()
        ignore = lambda *args: None
        feedback = implement(
            velmora.player_feedback,
            node_started=lambda node: started.append(node.get_attribute_1("id")),
            document_stopped=finished.set,
            **dict.fromkeys(["document_loaded", "document_started", "node_stopped", "node_focussed"], ignore),
        )
        player = velmora.create_smil2_player(load(content, host), host, None)
        player.set_feedback(feedback)
        player.initialize()
        player.start()
        self.wait_for(finished)
        owner = velmora.gui_player()
        owner.set_player(player)
        owner.restart(False)
        return [name for name in started if name]
