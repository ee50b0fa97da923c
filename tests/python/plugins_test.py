"""A host starts Python and runs the Python plug-ins."""

import re
import sys
import unittest

from support import BUILD_DIR, LAYOUT, SOURCE_DIR, Case, run, run_player

GREETER = """
def initialize(version, factories, player):
    print(__name__, version, type(factories).__name__, type(player).__name__)
"""

# As much of PyObjC as the engine uses: a record whose thirteenth entry turns a pointer into a Python object.
OBJC = """
import ctypes

@ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_char_p)
def to_python(pointer):
    return pointer.decode()

record = (ctypes.c_void_p * 13)()
record[12] = ctypes.cast(to_python, ctypes.c_void_p)
new_capsule = ctypes.PYFUNCTYPE(ctypes.py_object, *[ctypes.c_void_p] * 3)(("PyCapsule_New", ctypes.pythonapi))
__C_API__ = new_capsule(record, None, None)
"""

# Plays each <ref> as the element "page", with a surface in Python between the built-in renderer and the region.
PAGE_SHOWER = """
import warnings
import velmora
from support import implement

def passing_on(interface, native, **changed):
    methods = {name: getattr(native, name) for name in dir(interface) if not name.startswith("_")}
    return implement(interface, **methods | changed)

def between(region):
    def keep(key, data):
        print("same view" if data == region.get_renderer_private_data(key) else "new view")
        region.set_renderer_private_data(key, data)

    return passing_on(velmora.surface, region, set_renderer_private_data=keep)

def initialize(version, factories, player):
    def new_playable(context, cookie, node, events):
        playable = registry.new_playable(context, cookie, node.get_context().get_node("page"), events)
        native = playable.get_renderer()
        renderer = passing_on(velmora.renderer, native, set_surface=lambda region: native.set_surface(between(region)))
        return passing_on(velmora.playable, playable, get_renderer=lambda: renderer)

    warnings.simplefilter("ignore")
    registry = factories.get_playable_factory()
    registry.add_factory(implement(velmora.playable_factory, new_playable=new_playable))
"""

# Plays <ref type="x-test/copy"/> by copying its medium, read through the host's data sources, into the file that
# its alt text names.
COPIER = """
import velmora

class Copy(velmora.playable):
    def __init__(self, context, cookie, node, sources):
        self.context, self.cookie, self.node, self.sources = context, cookie, node, sources

    def start(self, t):
        self.context.started(self.cookie, t)
        read, content = velmora.read_data_from_url(self.node.get_url("src"), self.sources)
        with open(self.node.get_attribute_1("alt"), "wb") as copy:
            copy.write(content if read else b"nothing read")
        self.context.stopped(self.cookie, t)

    def get_dur(self):
        return False, 0

    def get_cookie(self):
        return self.cookie

    stop = pause = resume = seek = wantclicks = preroll = get_renderer = lambda self, *args: None

class Copies(velmora.playable_factory):
    def __init__(self, sources):
        self.sources = sources

    def new_playable(self, context, cookie, node, events):
        if node.get_attribute_1("type") == "x-test/copy":
            return Copy(context, cookie, node, self.sources)

    def new_aux_audio_playable(self, *args):
        return None

def initialize(version, factories, player):
    velmora.get_process_wide_playable_factory().add_factory(Copies(factories.get_datasource_factory()))
"""


# Plays the elements of type "x-test/py", through a registry that get_global_playable_factory gives it, as plug-ins
# always have.
PYTHON_MAKER = """
import velmora

class Placeholder(velmora.playable):
    def __init__(self, context, cookie):
        self.context, self.cookie = context, cookie

    def start(self, t):
        self.context.started(self.cookie, t)
        self.context.stopped(self.cookie, t)

    def get_dur(self):
        return False, 0

    def get_cookie(self):
        return self.cookie

    stop = pause = resume = seek = wantclicks = preroll = get_renderer = lambda self, *args: None

class Maker(velmora.playable_factory):
    def __init__(self):
        pass

    def new_playable(self, context, cookie, node, events):
        if node.get_attribute_1("type") == "x-test/py":
            print("py plug-in made", node.get_attribute_1("id"), flush=True)
            return Placeholder(context, cookie)

    def new_aux_audio_playable(self, *args):
        return None

def initialize(version, factories, player):
    velmora.get_global_playable_factory().add_factory(Maker())
"""


class Plugins(Case):
    def setUp(self):
        super().setUp()
        self.write("libvxplugin_python.la", "dlname='libvxplugin_python.so'\ninstalled=no\n")
        (self.folder / "libvxplugin_python.so").symlink_to(BUILD_DIR / "plugins/libvxplugin_python.so")

    def host(self, *modes, **environment):
        # A native host, so the address sanitizer may look for leaks, unless a test says otherwise.
        environment = dict(ASAN_OPTIONS="", LD_PRELOAD="") | environment
        environment |= dict(VELMORA_PLUGIN_DIR=str(self.folder), PYTHONPATH="", LC_ALL="C.UTF-8")
        result = run(BUILD_DIR / "tests/python_test_host", *modes, **environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("host undisturbed", result.stdout)
        return result.stdout + result.stderr

    def test_are_imported_once_and_initialised_for_each_player(self):
        on_import = f"import signal, sys; print('on the path', sys.path.count('{self.folder}'))"
        self.write("pyvxplugin_a.py", GREETER + on_import)
        self.write("pyvxplugin_a.py~", "")
        output = self.host("plain", "plain")
        self.assertEqual(output.count("on the path 1"), 1)
        self.assertEqual(output.count("pyvxplugin_a 5 factories gui_player"), 2)

    def test_fail_without_harm_to_each_other(self):
        self.write("pyvxplugin_quits.py", "import sys; sys.path = list(sys.path); sys.exit(3)")
        self.write("pyvxplugin_raises.py", "import sys; sys.path = list(sys.path)\ndef initialize(*args): sys.exit(4)")
        self.write("pyvxplugin_works.py", "import sys; sys.path = list(sys.path)" + GREETER)
        output = self.host("plain")
        for text in [
            "SystemExit: 3",
            "python_plugin: import pyvxplugin_quits failed.",
            "SystemExit: 4",
            "python_plugin: calling of pyvxplugin_raises.initialize failed.",
            "pyvxplugin_works 5",
        ]:
            self.assertIn(text, output)

    def test_are_skipped_under_another_protocol(self):
        self.write("pyvxplugin_a.py", GREETER)
        output = self.host("old")
        self.assertIn("python_plugin: built for plugin-api version 5, current 4. Skipping.", output)
        self.assertNotIn("pyvxplugin_a 5", output)

    def test_use_our_python_whatever_the_path_holds(self):
        self.write("pyvxplugin_a.py", GREETER + "import sys; print('prefix', sys.prefix)")
        self.write("bin/python3", "")
        (self.folder / "bin/python3").chmod(0o755)
        (self.folder / "lib").mkdir()
        self.write("lib/python%d.%d/os.py" % sys.version_info[:2], "")
        self.assertIn(f"prefix {sys.prefix}\n", self.host("plain", PATH=str(self.folder / "bin")))

    def test_get_the_extra_object_of_the_host(self):
        self.write("objc.py", OBJC)
        self.write("pyvxplugin_a.py", GREETER + "def set_extra_data(extra): print('got', extra)")
        self.write("pyvxplugin_b.py", GREETER)
        self.assertNotIn("got the host's object", self.host("plain"))
        output = self.host("extra")
        for text in ["got the host's object", "module pyvxplugin_b does not want extra_data", "_a 5", "_b 5"]:
            self.assertIn(text, output)

    def test_do_not_run_when_the_extra_object_cannot_reach_them(self):
        self.write("pyvxplugin_a.py", GREETER)
        for objc, text in [
            ("raise ImportError", "no objc module"),
            ("", "no __C_API__ in objc module"),
            ("__C_API__ = 1", "objc.__C_API__ not a cobject"),
            (OBJC + "record[12] = None", "objc cannot convert the object"),
        ]:
            self.write("objc.py", objc)
            output = self.host("extra")
            self.assertIn("python_plugin: extra_data: " + text, output)
            self.assertNotIn("pyvxplugin_a 5", output)

    def test_play_their_media_through_the_process_wide_registry(self):
        self.write("pyvxplugin_copies.py", COPIER)
        self.write("words.txt", "words to be played")
        copy = self.folder / "copy"
        ref = f'<ref xml:id="c" src="words.txt" type="x-test/copy" alt="{copy}"/>'
        document = self.write("a.smil", f"<smil><body>{ref}</body></smil>")
        result = run_player("--trace", "--plugins", self.folder, document)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(re.findall(r"(start|stop) ref c", result.stdout), ["start", "stop"])
        self.assertEqual(copy.read_text(), "words to be played")

    def test_add_for_every_player_what_they_add_to_a_registry_of_their_own(self):
        self.write("pyvxplugin_maker.py", PYTHON_MAKER)
        for name in ["libvxplugin_native.la", "libvxplugin_native.so"]:
            (self.folder / name).symlink_to(BUILD_DIR / "tests/python_plugins" / name)
        types = {"cpp": "x-test/cpp", "py": "x-test/py", "own": "x-test/host-{n}", "other": "x-test/host-{other}"}
        documents = []
        for n, other in [(1, 2), (2, 1)]:
            refs = "".join(f'<ref xml:id="{id}_{n}" type="{type.format(n=n, other=other)}" dur="10ms"/>'
                           for id, type in types.items())
            documents.append(self.write(f"{n}.smil", f"<smil><body><par>{refs}</par></body></smil>"))
        environment = dict(VELMORA_PLUGIN_DIR=str(self.folder), PYTHONPATH="", ASAN_OPTIONS="", LD_PRELOAD="")
        result = run(BUILD_DIR / "tests/two_players_host", *documents, **environment)
        self.assertEqual(result.returncode, 0, result.stderr)
        made = sorted(line for line in result.stdout.splitlines() if " made " in line)
        expected = [f"{maker} made {id}_{n}" for n in (1, 2)
                    for maker, id in [("cpp plug-in", "cpp"), ("py plug-in", "py"), (f"host {n}", "own")]]
        self.assertEqual(made, sorted(expected), result.stderr)
        self.assertNotIn("no player asks them", result.stdout)

    def test_carry_the_private_data_of_a_renderer_there_and_back(self):
        self.write("pyvxplugin_a.py", PAGE_SHOWER)
        self.write("support.py", (SOURCE_DIR / "tests/python/support.py").read_text())
        self.write("page.html", "<p>page</p>")
        body = '<ref region="r" dur="10ms"/>' * 2 + '<text id="page" src="page.html" systemCPU="none"/>'
        document = self.write("a.smil", f"<smil>{LAYOUT}<body>{body}</body></smil>")
        # The native playables are Python's here, and so are never released.
        result = run_player("--plugins", self.folder, document, ASAN_OPTIONS="detect_leaks=0")
        self.assertEqual((result.returncode, result.stdout), (0, "new view\nsame view\n"), result.stderr)


if __name__ == "__main__":
    unittest.main()
