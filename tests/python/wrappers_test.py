"""Python calls the player."""

import sys
import threading
import unittest

import velmora
from support import BUILD_DIR, LAYOUT, Case, implement, load, make_host, run

TONE = str(BUILD_DIR / "tests/media/tone.wav")


class Wrappers(Case):
    def test_describe_themselves(self):
        self.assertEqual(velmora.get_version(), "2.0.1")
        self.assertTrue(issubclass(velmora.Error, Exception))
        self.assertEqual(repr(velmora.document), "<class 'velmora.document'>")
        self.assertEqual(velmora.surface.get_info.__doc__, "() -> (const velmora::common::region_info* _rv)")
        self.assertEqual(
            velmora.embedder.open.__doc__,
            "(velmora::net::url newdoc, bool start, velmora::common::player* old) -> None",
        )

    def test_walk_and_edit_a_document(self):
        doc = load('<body><par xml:id="p" title="é"/></body>')
        par = doc.get_node("p")
        self.assertEqual(par.get_qname(), ("http://www.w3.org/ns/SMIL", "par"))
        self.assertEqual(par.get_attribute_1("title"), "é")
        self.assertIsNone(par.get_attribute_2("absent"))
        self.assertIsNone(par.get_first_child_1("absent"))

        child = velmora.get_builtin_node_factory().new_node_1(("", "img"), [(("", "id"), "i")], doc)
        self.assertEqual(par.append_child_1(child), child)
        doc.tree_changed()
        self.assertEqual(doc.get_node("i").up_1(), par)

        child.append_data_1(memoryview(b"a\xff"))
        child.append_data_2("\udcfe")
        child.append_data_3(b"z")
        self.assertEqual(child.get_data(), "a\udcff\udcfez")

    def test_link_nodes_only_into_a_tree_without_cycles(self):
        doc = load("<body><par/><seq/></body>")
        root = doc.get_root()
        body = root.down_1()
        par, seq = body.down_1(), body.down_1().next_1()
        fresh = velmora.get_builtin_node_factory().new_node_1(("", "ref"), [], doc)
        fresh.down_3(root)  # no cycle, until `fresh` goes below `root`
        python_node = implement(velmora.node)
        for text, call in [
            ("built-in nodes", lambda: root.down_3(python_node)),
            ("built-in nodes", lambda: body.up_3(python_node)),
            ("built-in nodes", lambda: par.next_3(python_node)),
            ("built-in nodes", lambda: body.append_child_1(python_node)),
            ("cycle", lambda: par.next_3(par)),
            ("cycle", lambda: seq.next_3(par)),
            ("cycle", lambda: seq.down_3(body)),
            ("cycle", lambda: root.up_3(seq)),
            ("cycle", lambda: seq.append_child_1(fresh)),
        ]:
            with self.subTest(text), self.assertRaisesRegex(ValueError, text):
                call()
            links = [body.down_1(), par.up_1(), par.next_1(), seq.next_1(), root.up_1()]
            self.assertEqual(links, [par, body, seq, None, None])
            self.assertEqual(root.size(), 4)

        parent, child = (velmora.get_builtin_node_factory().new_node_1(("", name), [], doc) for name in ("seq", "ref"))
        parent.down_3(child)
        child.up_3(parent)
        self.assertEqual((parent.size(), child.get_root()), (2, parent))
        seq.next_3(parent)
        self.assertEqual(root.size(), 6)

    def test_compare_by_native_object_or_else_by_identity(self):
        doc = load("<body/>")
        root, again, body = doc.get_root(), velmora.document(doc).get_root_2(), doc.locate_node_1("body")
        self.assertIsNot(root, again)
        self.assertEqual(len({root, again, body}), 2)
        self.assertNotEqual(root < body, body < root)
        self.assertNotEqual(root, "root")
        self.assertEqual(len({implement(velmora.event), implement(velmora.event), velmora.event(None)}), 3)

    def test_construct_or_wrap(self):
        host = velmora.gui_player()
        self.assertIsNone(host.get_node_factory())
        self.assertEqual(velmora.gui_player(host), host)
        self.assertNotEqual(velmora.gui_player(itself=host), host)
        info = velmora.transition_info()
        self.assertNotEqual(velmora.transition_info(info), info)

        areas = []
        handler = implement(velmora.gui_events, redraw=lambda dirty, window: areas.append(dirty))
        velmora.none_window(itself=velmora.none_window("w", (4, 3), handler)).need_redraw((1, 2, 3, 4))
        velmora.none_window("w", (4, 3), None).need_redraw((1, 2, 3, 4))
        self.assertEqual(areas, [(1, 2, 3, 4)])

    def test_unwrap_a_document_as_a_context(self):
        doc = load("<body/>")
        body = doc.locate_node_1("body")
        body.set_context(doc)
        self.assertIs(type(body.get_context()), velmora.node_context)

    def test_refuse_bad_arguments(self):
        doc = load("<body/>")
        node = doc.get_root()
        control = velmora.timer_control(implement(velmora.timer_control))
        window = velmora.none_window("w", (1, 1), None)
        registry = velmora.datasource_factory()
        sounds, formats = velmora.get_ffmpeg_audio_datasource_factory(), velmora.audio_format_choices()
        handler = velmora.gui_events(implement(velmora.gui_events))
        body, stray = node.down_1(), node.clone()
        stray.up_3(body)
        for error, text, call in [
            (TypeError, "exactly 1 argument", lambda: node.locate_node()),
            (TypeError, "str required", lambda: node.locate_node(3)),
            (TypeError, "str required", lambda: node.locate_node(None)),
            (ValueError, "null character", lambda: node.locate_node("a\0b")),
            (TypeError, "node required", lambda: node.append_child_1(None)),
            (TypeError, "node required", lambda: node.append_child_1(velmora.node(None))),
            (TypeError, "document required", lambda: velmora.document(implement(velmora.document))),
            (TypeError, "none_window required", lambda: velmora.none_window(node)),
            (TypeError, "audio_format_choices required", lambda: registry.new_audio_datasource("a", None, 0, -1)),
            (TypeError, "4 items", lambda: window.need_redraw((1, 2, 3))),
            (TypeError, "itself", velmora.timer),
            (TypeError, "float", lambda: control.start(1.5)),
            (OverflowError, "range", lambda: control.start(-1)),
            (OverflowError, "range", lambda: control.start(2**32)),
            (ValueError, "in a tree already", lambda: node.append_child_1(body)),
            (ValueError, "root of this one", lambda: body.append_child_1(node)),
            (velmora.Error, "not among the children", stray.detach),
            (ValueError, "click", lambda: handler.user_event((0, 0), 2)),
            (ValueError, "-1 is negative", lambda: sounds.new_audio_datasource(TONE, formats, -1, -1)),
            (ValueError, "-2 is negative", lambda: registry.new_video_datasource("a", -2, -1)),
            (velmora.Error, "no native timer", lambda: velmora.timer(None).elapsed()),
            (velmora.Error, "no native node", lambda: velmora.node.__new__(velmora.node).size()),
        ]:
            with self.subTest(text), self.assertRaisesRegex(error, text):
                call()

    def test_never_take_one_class_for_another(self):
        both = implement(velmora.timer_control, velmora.node)
        velmora.timer.__init__(both, velmora.realtime_timer_factory())
        self.assertEqual(velmora.timer.get_realtime_speed(both), 1)
        self.assertRaises(velmora.Error, both.running)
        self.assertRaises(velmora.Error, both.get_sig)

    def test_survive_a_host_without_factories(self):
        self.assertIsNone(load("<body/>", velmora.factories()))
        host = velmora.gui_player()
        host.set_document(load('<body><ref dur="indefinite"/></body>'))
        host.restart(False)
        self.assertRaisesRegex(velmora.Error, "factories", host.play)
        host.get_player().start()
        self.assertRaisesRegex(velmora.Error, "factories", host.restart, False)


class Layout(Case):
    def setUp(self):
        super().setUp()
        doc = load(LAYOUT + '<body><img xml:id="i" region="r"/></body>')
        manager = velmora.create_smil2_layout_manager(make_host(), doc)
        self.surface = manager.get_surface(doc.get_node("i"))
        self.region = manager.get_animation_destination(doc.get_node("r"))

    def test_gives_geometry_as_tuples(self):
        self.assertEqual(self.region.get_rect(None), (10, 20, 40, 60))
        self.assertEqual(self.region.get_bgcolor(), 0x030201)
        self.assertEqual(self.surface.get_global_topleft(), (10, 20))
        self.assertEqual(self.surface.get_fit_rect_1((8, 6), None), ((0, 0, 30, 40), (0, 0, 8, 6)))
        self.assertEqual(self.surface.get_fit_rect_2((2, 2, 4, 4), (8, 6), None), ((0, 0, 30, 40), (2, 2, 4, 4)))
        self.assertEqual(sys.getrefcount(self.surface.get_rect()), 1)

    def test_converts_dimensions(self):
        for given, stored in [
            (("auto", 5), ("auto", 0)),
            (("absolute", 7.9), ("absolute", 7)),
            (("relative", 0.5), ("relative", 0.5)),
            (3, ("relative", 3.0)),
        ]:
            self.region.set_region_dim("left", given)
            self.assertEqual(self.region.get_region_dim("left", False), stored)
        for given, error, text in [
            (("percent", 1), TypeError, "region_dim type should be auto, relative or absolute"),
            ("wide", TypeError, "region_dim should be int, double or"),
            (("absolute", 1e12), OverflowError, "range"),
        ]:
            self.assertRaisesRegex(error, text, self.region.set_region_dim, "left", given)
        self.assertRaisesRegex(ValueError, "no such attribute", self.region.get_region_dim, "depth", False)

    def test_takes_no_number_for_an_address(self):
        self.assertRaises(ValueError, self.surface.set_renderer_private_data, 1, 4096)
        self.surface.set_renderer_private_data(1, 0)
        self.assertEqual(self.surface.get_renderer_private_data(1), 0)


class Sources(Case):
    def test_read_all_bytes(self):
        sources = make_host().get_datasource_factory()
        path = self.write("data", b"a\0b\xff")
        self.assertEqual(velmora.read_data_from_url(path, sources), (True, b"a\0b\xff"))
        self.assertEqual(velmora.read_data_from_url(path + ".absent", sources), (False, None))
        self.assertRaises(ValueError, sources.new_raw_datasource(path).readdone, 5)

    def test_decode_sound(self):
        source = velmora.get_ffmpeg_audio_datasource_factory().new_audio_datasource(
            TONE, velmora.audio_format_choices(22050, 1, 16), 0, -1
        )
        self.assertIs(type(source), velmora.audio_datasource)
        succeeded, samples = velmora.read_data_from_datasource(source)
        self.assertEqual((succeeded, len(samples)), (True, 4 * 22050 * 2))

    def test_choose_among_formats(self):
        choices = velmora.audio_format_choices
        self.assertEqual(choices(("audio/x", "", 44100, 2, 16)).best(), ("audio/x", "", 44100, 2, 16))
        self.assertTrue(choices("mp3").contains(("", "mp3", 0, 0, 0)))
        self.assertRaisesRegex(TypeError, "audio_format_choices required", choices, 1.5)
        first = choices(8000, 1, 16)
        copy = choices(first)
        copy.add_samplerate(44100)
        self.assertEqual([c.contains(("", "", 44100, 1, 16)) for c in (first, copy)], [False, True])

    def test_give_a_native_factory_to_one_owner(self):
        factory = velmora.create_stdio_datasource_factory()
        velmora.datasource_factory().add_raw_factory(factory)
        self.assertRaisesRegex(ValueError, "owner", velmora.datasource_factory().add_raw_factory, factory)


# Makes players, and hands things over as the lines in braces say.
OWNERS = """if True:
    import velmora
    def player():
        record = velmora.factories()
        record.init_factories()
        record.set_parser_factory(velmora.get_parser_factory())
        return velmora.create_smil2_player(velmora.create_from_string(record, "<smil/>", "a"), record, None)
    first, second, p, d = velmora.gui_player(), velmora.gui_player(), player(), velmora.datasource_factory()
    {given}
    try:
        {again}
        print("accepted")
    except ValueError as refusal:
        print(refusal)
    {dropped}
    second.set_datasource_factory(None)
"""


class Owners(Case):
    def test_refuse_a_second_owner_whatever_the_wrapper(self):
        # Each owner lets go of the object in the end: two of them would delete it twice.
        held_player = "first.set_player(p)", "first.restart(False); second.restart(False)"
        held_sources = "first.set_datasource_factory(d)", "first.set_datasource_factory(None)"
        files = "f = velmora.create_posix_datasource_factory(); d.add_raw_factory(f); " + held_sources[0]
        held_files = files, held_sources[1]
        other_sources = "e = velmora.datasource_factory(); second.set_datasource_factory(e); e.add_raw_factory"
        for (given, dropped), again, refusal in [
            (held_player, "second.set_player(p)", "player"),
            (held_player, "second.set_player(first.get_player())", "player"),
            (held_sources, "second.set_datasource_factory(d)", "datasource_factory"),
            (held_sources, "second.set_datasource_factory(velmora.datasource_factory(d))", "datasource_factory"),
            (held_sources, "second.set_datasource_factory(first.get_datasource_factory())", "datasource_factory"),
            (held_files, other_sources + "(f)", "raw_datasource_factory"),
            (held_files, other_sources + "(velmora.raw_datasource_factory(f))", "raw_datasource_factory"),
            (("s = velmora.create_sdl_playable_factory(first); shared = velmora.get_process_wide_playable_factory; "
              "shared().add_factory(s); shared()", ""), "velmora.get_global_playable_factory().add_factory(s)",
             "playable_factory"),
        ]:
            with self.subTest(again):
                program = OWNERS.format(given=given, again=again, dropped=dropped)
                result = run(sys.executable, "-c", program)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"this {refusal} already has an owner", result.stdout.splitlines())

    def test_let_an_owner_give_an_object_up(self):
        first, second = velmora.gui_player(), velmora.gui_player()
        player = velmora.create_smil2_player(load("<body/>"), make_host(), None)
        first.set_player(player)
        first.set_player(player)
        first.set_player(None)
        second.set_player(player)
        self.assertEqual(second.get_player(), player)
        second.restart(False)
        first.set_player(velmora.create_smil2_player(load("<body/>"), make_host(), None))

    def test_take_an_object_made_where_a_deleted_one_was(self):
        host, made = velmora.factories(), []
        for _ in range(20):  # each record deletes the one before, and its factory: their memory is used again
            sources = velmora.datasource_factory()
            made.append(velmora.create_posix_datasource_factory())  # a wrapper that outlives its object
            sources.add_raw_factory(made[-1])
            host.set_datasource_factory(sources)
        host.set_datasource_factory(None)

    def test_let_every_record_hold_the_process_wide_registries(self):
        first, second = velmora.factories(), velmora.factories()
        first.init_factories()
        first.set_playable_factory(velmora.get_process_wide_playable_factory())
        second.set_playable_factory(first.get_playable_factory())
        second.set_state_component_factory(first.get_state_component_factory())
        self.assertEqual(second.get_playable_factory(), velmora.get_process_wide_playable_factory())
        self.assertEqual(second.get_state_component_factory(), velmora.get_global_state_component_factory())

    def test_refuse_an_object_that_its_owner_has_deleted(self):
        def player():
            return velmora.create_smil2_player(load("<body/>"), make_host(), None)

        def sources():
            return velmora.datasource_factory()

        host, record = velmora.gui_player(), velmora.factories()
        for given, deleting, use, name in [
            ("p = player(); host.set_player(p)", "host.restart(False)", "p.is_playing()", "player"),
            ("p = player(); host.set_player(p)", "host.restart(False); host.get_player()", "p.start()", "player"),
            ("p = player(); p.initialize(); e = p.get_evp(); host.set_player(p)", "host.restart(False)",
             "e.cancel_all_events()", "event_processor"),
            ("p = player(); host.set_player(p); p.initialize(); t = p.get_timer()", "host.restart(False)",
             "t.elapsed()", "timer"),
            ("p = player(); p.initialize(); t = p.get_evp().get_timer(); host.set_player(p)", "host.restart(False)",
             "t.elapsed()", "timer"),
            ("d = sources(); record.set_datasource_factory(d)", "record.set_datasource_factory(sources())",
             "d.add_raw_factory(velmora.create_posix_datasource_factory())", "datasource_factory"),
            ("d = sources(); record.set_datasource_factory(d)", "record.set_datasource_factory(None)",
             "velmora.factories().set_datasource_factory(d)", "datasource_factory"),
            ("f = velmora.create_posix_datasource_factory(); d = sources(); d.add_raw_factory(f); "
             "record.set_datasource_factory(d)", "record.set_datasource_factory(None)", "f.new_raw_datasource('a')",
             "raw_datasource_factory"),
            ("r = velmora.get_global_playable_factory(); record.set_playable_factory(r)",
             "record.set_playable_factory(velmora.get_process_wide_playable_factory())",
             "r.add_factory(implement(velmora.playable_factory))", "global_playable_factory"),
        ]:
            with self.subTest(deleting + "; " + use):
                names = dict(locals())
                exec(given, globals(), names)
                exec(deleting, globals(), names)
                with self.assertRaisesRegex(ValueError, f"^this {name} was deleted by its owner$"):
                    exec(use, globals(), names)
        host.set_player(None)

    def test_let_what_an_owner_only_let_go_of_be_used(self):
        host, record = velmora.gui_player(), velmora.factories()
        player = velmora.create_smil2_player(load("<body/>"), make_host(), None)
        host.set_player(player)
        host.set_player(None)
        self.assertFalse(player.is_playing())
        shared = velmora.get_process_wide_playable_factory()
        record.set_playable_factory(shared)
        record.set_playable_factory(None)
        record.set_playable_factory(shared)
        self.assertEqual(record.get_playable_factory(), shared)

    def test_read_and_replace_the_factories_of_one_record_from_two_threads(self):
        record, rounds = velmora.factories(), 300

        def replace():
            for _ in range(rounds):
                record.set_datasource_factory(velmora.datasource_factory())
                record.set_playable_factory(velmora.get_global_playable_factory())

        def read():
            for _ in range(rounds):
                record.get_datasource_factory(), record.get_playable_factory()

        threads = [threading.Thread(target=work) for work in (replace, read, read)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.assertIsNotNone(record.get_datasource_factory())
        record.set_datasource_factory(None)


class Registries(Case):
    def test_refuse_one_that_asks_itself(self):
        shared = velmora.get_process_wide_playable_factory
        first, second = velmora.get_global_playable_factory(), velmora.get_global_playable_factory()
        first.add_factory(second)
        for registry, added in [
            (first, first),
            (second, first),
            (shared(), shared()),
            (shared(), velmora.get_global_playable_factory()),
            (velmora.get_global_state_component_factory(), velmora.get_global_state_component_factory()),
        ]:
            with self.subTest(registry=registry, added=added):
                with self.assertRaisesRegex(ValueError, "cannot be added to (itself|one that it asks)$"):
                    registry.add_factory(added)
        host = make_host()
        host.set_playable_factory(first)
        self.assertEqual(self.play('<body><ref xml:id="a" dur="10ms"/></body>', host), ["a"])


if __name__ == "__main__":
    unittest.main()
