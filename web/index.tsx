import './styles/global.css';
import { startPage } from './frame/root';
import { installShadows } from './styles/shadows';

installShadows();

startPage();
