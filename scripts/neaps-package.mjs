// The npm package @neaps/tide-predictor, the independent predictor of the reference scripts,
// loaded from the npm prefix given as the script's first argument.
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

export async function loadNeaps(script) {
  const prefix = process.argv[2];
  if (!prefix) {
    console.error(`usage: node scripts/${script} NPM_PREFIX`);
    process.exit(2);
  }
  const packageDir = path.resolve(prefix, "node_modules/@neaps/tide-predictor");
  const version = createRequire(import.meta.url)(path.join(packageDir, "package.json")).version;
  const neaps = await import(pathToFileURL(path.join(packageDir, "dist/index.js")).href);
  return { neaps, version };
}
