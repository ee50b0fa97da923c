"""A host starts Python and runs the Python plug-ins."""

import sys
import unittest

from support import BUILD_DIR, Case, run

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


class Plugins(Case):
    def host(self, *modes, **environment):
        (self.folder / "libvxplugin_python.la").write_text("dlname='libvxplugin_python.so'\ninstalled=no\n")
        engine = self.folder / "libvxplugin_python.so"
        if not engine.exists():
            engine.symlink_to(BUILD_DIR / "plugins" / engine.name)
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


if __name__ == "__main__":
    unittest.main()
